/*
 * Creates objects from the registry. Each call reloads the registry file from its default path and
 * reads keys under HKEY_CLASSES_ROOT. CoGetClassObject maps a class id to its InprocServer32
 * library, loads it with dlopen and calls its DllGetClassObject. CoCreateInstance asks that
 * factory for the instance.
 */
#include "platform/com/activation.h"

#include "platform/win32/registry.h"

#include <dlfcn.h>

namespace {

std::optional<win32::Registry> LoadRegistry() {
    return win32::Registry::Load(win32::Registry::DefaultPath());
}

} // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid)
        return E_POINTER;
    const auto registry = LoadRegistry();
    if (!registry)
        return REGDB_E_READREGDB;
    std::string name = Utf16ToUtf8(progId);
    // At most one CurVer redirection is followed: the first pass checks the ProgID and the second
    // its CurVer target, so a CurVer cycle ends with CO_E_CLASSSTRING instead of looping.
    for (int hops = 0; hops < 2; ++hops) {
        const std::string key = "HKEY_CLASSES_ROOT\\" + name;
        if (const auto text = registry->GetString(key + "\\CLSID", "")) {
            const auto guid = GuidFromString(*text);
            // A CLSID value that is not a GUID fails at once, without trying CurVer.
            if (!guid)
                return CO_E_CLASSSTRING;
            *clsid = *guid;
            return S_OK;
        }
        const auto current = registry->GetString(key + "\\CurVer", "");
        if (!current)
            break;
        name = *current;
    }
    return CO_E_CLASSSTRING;
}

HRESULT CoGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const auto registry = LoadRegistry();
    if (!registry)
        return REGDB_E_READREGDB;
    const auto library = registry->GetString(
        "HKEY_CLASSES_ROOT\\CLSID\\" + GuidToRegistryString(clsid) + "\\InprocServer32", "");
    if (!library || library->empty())
        return REGDB_E_CLASSNOTREG;
    // A repeat call for a library that is already loaded gets the same library back from the
    // loader rather than a second copy.
    void* module = ::dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return CO_E_DLLNOTFOUND;
    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(::dlsym(module, "DllGetClassObject"));
    if (!getClassObject)
        return CO_E_ERRORINDLL;
    return getClassObject(clsid, iid, out);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ComPtr<IClassFactory> factory;
    // A lookup failure such as REGDB_E_CLASSNOTREG is returned unchanged, and out stays null.
    if (const HRESULT hr = CoGetClassObject(clsid, IID_IClassFactory, factory.OutVoid()); Failed(hr))
        return hr;
    return factory->CreateInstance(outer, iid, out);
}
