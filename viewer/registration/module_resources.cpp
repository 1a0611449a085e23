#include "viewer/registration/module_resources.h"

#include <cstddef>

namespace viewer {

namespace embedded {
extern const unsigned char registrationScript[];
extern const std::size_t registrationScriptSize;
extern const unsigned char typeLibrary[];
extern const std::size_t typeLibrarySize;
extern const unsigned char toolboxBitmap[];
extern const std::size_t toolboxBitmapSize;
} // namespace embedded

// The version record, in a section of its own so that tools read it from the file without loading
// the library (readelf -p .t4_version libT4.so). Language neutral, code page 1200.
[[gnu::used, gnu::section(".t4_version")]] extern const char kVersionRecord[] =
    "FileVersion=1.0.0.10\n"
    "ProductVersion=1.0.0.1\n"
    "FileDescription=T4 Module\n"
    "ProductName=T4 Module\n"
    "InternalName=T4\n"
    "OriginalFilename=T4.DLL\n"
    "FileVersionText=1, 0, 0, 10\n"
    "ProductVersionText=1, 0, 0, 1\n"
    "Translation=0x0000 1200\n";

std::span<const std::uint8_t> FindResource(std::string_view type, int id) {
    struct Resource {
        std::string_view type;
        int id;
        const unsigned char* bytes;
        const std::size_t* size;
    };
    const Resource resources[] = {
        {"REGISTRY", kRegistrationResource, embedded::registrationScript, &embedded::registrationScriptSize},
        {"TYPELIB", kTypeLibraryResource, embedded::typeLibrary, &embedded::typeLibrarySize},
        {"BITMAP", kToolboxBitmapResource, embedded::toolboxBitmap, &embedded::toolboxBitmapSize},
    };
    for (const Resource& resource : resources)
        if (resource.type == type && resource.id == id)
            return {resource.bytes, *resource.size};
    return {};
}

} // namespace viewer
