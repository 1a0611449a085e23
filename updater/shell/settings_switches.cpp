/*
 * Reads the SETTING section's switches and user mode from an INI file, each with a default for a
 * missing key and an exact, case-sensitive match on the value.
 */
#include "updater/shell/settings_switches.h"

namespace vxfarsend {

bool SwitchOnUnlessOff(const vcl::TIniFile& settings, const std::string& key) {
    return settings.ReadString("SETTING", key, "ON") != "OFF";
}

bool SwitchOnOnlyIfOn(const vcl::TIniFile& settings, const std::string& key) {
    return settings.ReadString("SETTING", key, "OFF") == "ON";
}

std::string ReadUserMode(const vcl::TIniFile& settings) {
    const std::string mode = settings.ReadString("SETTING", "USER", "USER");
    // For example, "administrator" in lower case reads as "USER".
    return mode == "Administrator" ? mode : "USER";
}

} // namespace vxfarsend
