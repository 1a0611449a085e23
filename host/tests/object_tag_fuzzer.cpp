// Feeds an arbitrary page to the OBJECT and PARAM reading and the class id of each object.
#include "host/object_tag.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const host::ObjectTag& tag :
         host::FindObjectTags(std::string_view(reinterpret_cast<const char*>(data), size)))
        host::ClassIdOf(tag);
    return 0;
}
