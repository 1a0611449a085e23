#pragma once

#include <optional>
#include <string>

namespace vxfarsend {

struct ParameterFlags {
    bool DeleteLogOnSuccess = true;
    bool DefaultSettingRequested = false;
};

// Reads the letters of the parameter file: a line with "L" keeps the log, one without "L" but
// with "D" requests the default setting, and the first line with neither ends the reading. Lines
// are read 127 bytes at a time, so a longer line counts as several. Nothing when the file cannot
// be opened.
std::optional<ParameterFlags> ReadParameterFile(const std::string& path);

} // namespace vxfarsend
