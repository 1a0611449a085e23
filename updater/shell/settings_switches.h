#pragma once

#include "platform/vcl/ini_file.h"

#include <string>

namespace vxfarsend {

// A switch of section SETTING whose default is on: off only when it reads exactly "OFF".
bool SwitchOnUnlessOff(const vcl::TIniFile& settings, const std::string& key);
// A switch of section SETTING whose default is off: on only when it reads exactly "ON".
bool SwitchOnOnlyIfOn(const vcl::TIniFile& settings, const std::string& key);

// SETTING/USER: "Administrator" exactly, anything else counts as "USER".
std::string ReadUserMode(const vcl::TIniFile& settings);

} // namespace vxfarsend
