#pragma once

// What the library's registration exports do, for the library at a given path.

#include "platform/com/type_library.h"
#include "platform/win32/registry.h"

#include <string>
#include <string_view>

namespace viewer {

// The library path must fit a buffer of this many characters, terminator included.
constexpr std::size_t kMaxPath = 260;
// What registration returns for a longer path: the buffer was too small.
constexpr HRESULT E_NOT_SUFFICIENT_BUFFER = MakeError(0x8007007A);

// The type library T4Lib read from the library's own resource; null if it cannot be read.
const TypeLibrary* ModuleTypeLibrary();

// Runs the registration script with %MODULE% = `modulePath`, then registers the type library.
// Returns the first failure, else S_OK.
HRESULT RegisterServer(std::string_view modulePath);
// Removes what RegisterServer wrote (the script's keys, then the type library's), leaving CLSID.
HRESULT UnregisterServer(std::string_view modulePath);

// The type library's keys: TypeLib\{libid}\<version> with its help string, flags, the library's
// path for the library's locale and its help folder; Interface\{iid} for each of its interfaces.
void RegisterTypeLibrary(win32::Registry& registry, const TypeLibrary& library, std::string_view modulePath);
void UnregisterTypeLibrary(win32::Registry& registry, const TypeLibrary& library);

} // namespace viewer
