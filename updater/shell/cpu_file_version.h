#pragma once

#include <optional>
#include <string>

namespace vxfarsend {

// The firmware version stored in a CPU update file: the bytes from offset 21, at most 15, up to
// the first "." or zero byte. Nothing when the file cannot be read or holds no version byte.
std::optional<std::string> ReadCpuFileVersion(const std::string& path);

// "191" shows as "1.9.1".
std::string ShownVersion(const std::string& version);

struct UpdateFilesTitle {
    std::string suffix;  // appended to the title line
    std::string version; // UpdateFilesVersion: the digits, or "None"
};

// Looks for the first "*.cpu" in the update folder and builds the title suffix: " [Update to
// ver1.9.1]", " SP1" before the "]" for a 2.0.0 version with "MCS14.cst" beside it, or
// " [Update VX-Files]" without a version.
UpdateFilesTitle ReadUpdateFilesTitle(const std::string& update_folder);

} // namespace vxfarsend
