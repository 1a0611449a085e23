#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vxfarsend {

// Where the firmware version starts in an identity text, whatever form the model name has.
inline constexpr std::size_t kVersionOffset = 7;

// The firmware version inside an identity text: four parts split at the dots, from kVersionOffset on.
// Part 1 ("310", "410") is the one the run compares.
struct DeviceVersion {
    std::array<std::string, 4> parts;
    const std::string& Part1() const { return parts[0]; }
};

} // namespace vxfarsend

vxfarsend::DeviceVersion ParseDeviceVersion(std::string_view identity);

// a is not less than b, walking both byte by byte over the longer length (a shorter text reads
// NUL there, so "31" is less than "310", and "2100" is less than "310").
bool VersionAtLeast(std::string_view a, std::string_view b);

// VersionAtLeast(flag ? a : b, reference).
bool SelectedVersionAtLeast(bool flag, std::string_view a, std::string_view b, std::string_view reference);
