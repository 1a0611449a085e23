// Feeds an arbitrary registry file to the reader: a file it accepts must write back to a text that
// reads as the same registry and writes back unchanged.
#include "platform/win32/registry.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto registry =
        win32::Registry::FromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!registry)
        return 0;
    const std::string text = registry->ToText();
    const auto again = win32::Registry::FromText(text);
    if (!again || again->Entries() != registry->Entries() || again->ToText() != text)
        __builtin_trap();
    return 0;
}
