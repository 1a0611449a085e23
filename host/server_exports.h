#pragma once

#include "platform/com/hresult.h"

#include <string>

namespace host {

// Loads the library and calls its DllRegisterServer or DllUnregisterServer. A library that cannot
// be loaded or lacks the export gives an error with the reason in `error`.
HRESULT RegisterServerLibrary(const std::string& library, bool unregister, std::string& error);

} // namespace host
