// The four exports of libT4.so.

#include "platform/com/object_root.h"
#include "viewer/control/class_factory.h"
#include "viewer/control/image_view_identity.h"
#include "viewer/registration/module_registration.h"

#include <dlfcn.h>
#include <filesystem>

namespace {

// The library's full path, as the loader found it.
std::string ModulePath() {
    Dl_info info{};
    // dladdr is given the address of a function in this library, so dli_fname names the shared
    // object that holds it; an empty path is returned when it cannot be found.
    if (!::dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname)
        return {};
    // A relative loader path is made absolute against the current directory.
    return std::filesystem::absolute(info.dli_fname).lexically_normal().string();
}

} // namespace

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Only the image view class is served; out is set to null first, so every failure leaves it
    // null.
    if (!(clsid == viewer::CLSID_ImageView))
        return CLASS_E_CLASSNOTAVAILABLE;
    return viewer::ImageViewClassFactory()->QueryInterface(iid, out);
}

HRESULT DllCanUnloadNow() {
    return ModuleLocks::Count() == 0 ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
    return viewer::RegisterServer(ModulePath());
}

HRESULT DllUnregisterServer() {
    return viewer::UnregisterServer(ModulePath());
}

} // extern "C"
