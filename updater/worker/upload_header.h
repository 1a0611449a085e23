#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vxfarsend {
inline constexpr std::size_t kUploadHeaderSize = 32;
} // namespace vxfarsend

// The 32-byte little-endian header in front of every uploaded update file except the firmware.
using UploadHeader = std::array<std::uint8_t, vxfarsend::kUploadHeaderSize>;

// Name field: a name of up to 12 characters whole, a longer one as its first 8 and last 4
// characters, NUL-padded to 16; then the length, the category code and two zero words.
UploadHeader BuildUploadHeader(std::string_view name, std::uint32_t length, std::uint32_t code);

// The staged and remote name of a multi-file category's file: its last three characters in lower
// case (INDEX.HTM becomes INDEX.htm).
std::string LowerCaseExtension(std::string name);
