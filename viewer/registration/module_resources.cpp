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
