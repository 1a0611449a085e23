#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A 128-bit identifier of a class, an interface or a type library.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    friend bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL{};

// Registry form: "{6B29FC40-CA47-1067-B31D-00DD010662DA}", upper-case hex, with braces.
std::string GuidToRegistryString(const GUID& guid);

// Accepts the registry form with braces or the bare form without them, hex in either case.
std::optional<GUID> GuidFromString(std::string_view text);
