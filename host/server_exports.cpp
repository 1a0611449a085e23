#include "host/server_exports.h"

#include "platform/com/activation.h"

#include <dlfcn.h>
#include <filesystem>

namespace host {

HRESULT RegisterServerLibrary(const std::string& library, bool unregister, std::string& error) {
    // Loaded by its full path, so that the path the library records is the one it was found at.
    const std::string path = std::filesystem::absolute(library).lexically_normal().string();
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        error = why ? why : "cannot load " + path;
        return CO_E_DLLNOTFOUND;
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto function = reinterpret_cast<DllRegisterServerFunction>(::dlsym(module, name));
    if (!function) {
        error = path + " has no " + name;
        ::dlclose(module);
        return CO_E_ERRORINDLL;
    }
    const HRESULT hr = function();
    ::dlclose(module);
    return hr;
}

} // namespace host
