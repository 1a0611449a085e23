#include "platform/gdi/string_table.h"

#include <algorithm>
#include <cstring>

namespace gdi {

// Finds the first entry with a matching id. It copies as many bytes as fit, leaving room for the
// zero byte. For example, size 8 copies at most 7 bytes.
int LoadStringA(StringTable table, UINT id, char* buffer, int size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    // The buffer is emptied up front, so a missing id leaves an empty string.
    buffer[0] = '\0';
    for (const StringResource& resource : table) {
        if (resource.id != id)
            continue;
        const std::size_t length = std::min(std::strlen(resource.text), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, resource.text, length);
        buffer[length] = '\0';
        return static_cast<int>(length);
    }
    return 0;
}

} // namespace gdi
