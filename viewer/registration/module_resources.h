#pragma once

// The resources compiled into libT4.so: the registration script, the type library's IDL text,
// the toolbox bitmap, the string table and the version record.

#include <array>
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

struct VersionRecord {
    std::array<std::uint16_t, 4> fileVersion;
    std::array<std::uint16_t, 4> productVersion;
    std::uint16_t language; // 0: neutral
    std::uint16_t codePage; // 1200: UTF-16
    std::string_view fileDescription;
    std::string_view productName;
    std::string_view internalName;
    std::string_view originalFilename;
    std::string_view fileVersionText;
    std::string_view productVersionText;
};

constexpr VersionRecord kModuleVersion{
    {1, 0, 0, 10}, {1, 0, 0, 1}, 0,        1200,          "T4 Module",
    "T4 Module",   "T4",         "T4.DLL", "1, 0, 0, 10", "1, 0, 0, 1",
};

} // namespace viewer
