#pragma once

// The resources compiled into libT4.so: the registration script, the type library's IDL text and
// the toolbox bitmap. The string table is the viewer's (viewer/display/viewer_strings.h); the
// version record sits in the library's section .t4_version.

#include <cstdint>
#include <span>
#include <string_view>

namespace viewer {

constexpr int kTypeLibraryResource = 1;     // type "TYPELIB"
constexpr int kToolboxBitmapResource = 101; // type "BITMAP"
constexpr int kRegistrationResource = 102;  // type "REGISTRY"

// The bytes of a resource; empty when the library has none of that type and id.
std::span<const std::uint8_t> FindResource(std::string_view type, int id);
inline std::string_view ResourceText(std::string_view type, int id) {
    const auto bytes = FindResource(type, id);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace viewer
