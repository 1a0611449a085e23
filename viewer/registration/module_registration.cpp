/*
 * Registers and unregisters the library in the file-backed registry. RunRegistration checks the
 * path length, parses the embedded registration script with the module path substituted, then
 * applies the script's entries and after them the type library's, all within a single load, edit
 * and save of the registry file. The type library comes from ModuleTypeLibrary, which parses the
 * embedded resource once and keeps the result for the process. RegisterServer and UnregisterServer
 * differ only in the Mode they pass.
 */
#include "viewer/registration/module_registration.h"

#include "platform/com/bstr.h"
#include "viewer/registration/module_resources.h"
#include "viewer/registration/registration_script.h"

#include <cstdio>
#include <filesystem>

namespace viewer {

namespace {

// Gives "major.minor": 1 and 0 give "1.0", which names the version subkey under TypeLib and fills
// each interface's Version value.
std::string VersionText(const TypeLibrary& library) {
    return std::to_string(library.majorVersion) + '.' + std::to_string(library.minorVersion);
}

std::string TypeLibKey(const TypeLibrary& library) {
    return "HKEY_CLASSES_ROOT\\TypeLib\\" + GuidToRegistryString(library.libid);
}

std::string InterfaceKey(const TypeLibInterface& face) {
    return "HKEY_CLASSES_ROOT\\Interface\\" + GuidToRegistryString(face.iid);
}

// Counts UTF-16 code units, not UTF-8 bytes, and must stay strictly below kMaxPath to leave room
// for a terminator: 259 units pass, 260 fail.
bool PathFits(std::string_view modulePath) {
    return Utf8ToUtf16(modulePath).size() < kMaxPath;
}

// Loads the registry, lets `change` edit it, saves it; the first failure of the three.
template <typename Change> HRESULT EditRegistry(Change change) {
    const auto file = win32::Registry::DefaultPath();
    auto registry = win32::Registry::Load(file);
    if (!registry)
        return REGDB_E_READREGDB;
    const HRESULT hr = change(*registry);
    // Save runs even when `change` failed, so partial edits still reach the file; the change's own
    // failure takes precedence over a failed save.
    if (!registry->Save(file))
        return Failed(hr) ? hr : REGDB_E_WRITEREGDB;
    return hr;
}

enum class Mode { Register, Unregister };

// The registration script's entries, then the type library's, in one edit of the registry.
HRESULT RunRegistration(std::string_view modulePath, Mode mode) {
    // Checked before the registry is loaded, so a path that is too long leaves the registry file
    // untouched.
    if (!PathFits(modulePath))
        return E_NOT_SUFFICIENT_BUFFER;
    const auto script =
        RegistrationScript::Parse(ResourceText("REGISTRY", kRegistrationResource), modulePath);
    if (!script)
        return E_UNEXPECTED;
    return EditRegistry([&](win32::Registry& registry) {
        // Without a type library the script's entries are still written and saved, but the result
        // is TYPE_E_INVDATAREAD.
        const TypeLibrary* library = ModuleTypeLibrary();
        if (mode == Mode::Register) {
            script->Register(registry);
            if (library)
                RegisterTypeLibrary(registry, *library, modulePath);
        } else {
            script->Unregister(registry);
            if (library)
                UnregisterTypeLibrary(registry, *library);
        }
        return library ? S_OK : TYPE_E_INVDATAREAD;
    });
}

} // namespace

const TypeLibrary* ModuleTypeLibrary() {
    // A function-local static, so the resource is parsed on the first call only; a failed parse is
    // kept too, and every later call returns null again.
    static const std::optional<TypeLibrary> library =
        ParseTypeLibrary(ResourceText("TYPELIB", kTypeLibraryResource), nullptr);
    return library ? &*library : nullptr;
}

void RegisterTypeLibrary(win32::Registry& registry, const TypeLibrary& library, std::string_view modulePath) {
    const std::string version = TypeLibKey(library) + '\\' + VersionText(library);
    char locale[16];
    // Lowercase hex without leading zeros: locale 0x409 gives the subkey "409".
    std::snprintf(locale, sizeof locale, "%x", library.locale);
    // Clearing this version's tree first drops whatever an earlier registration of the same
    // version left; other versions under the same libid are untouched.
    registry.DeleteTree(version);
    // The help string is held as code page 932 bytes and converted to UTF-8 only when written.
    registry.SetString(version, "", Utf16ToUtf8(Cp932ToUtf16(library.helpString)));
    registry.SetString(version + "\\FLAGS", "", "0");
    registry.SetString(version + '\\' + locale + "\\linux", "", modulePath);
    // HELPDIR is the module's folder: "/opt/vx/lib/libT4.so" gives "/opt/vx/lib".
    registry.SetString(version + "\\HELPDIR", "", std::filesystem::path(modulePath).parent_path().string());
    for (const TypeLibInterface& face : library.interfaces) {
        const std::string key = InterfaceKey(face);
        // Each interface key is rebuilt from scratch, so subkeys left from an earlier registration
        // do not survive.
        registry.DeleteTree(key);
        registry.SetString(key, "", face.name);
        if (face.oleAutomation)
            registry.SetString(key + "\\ProxyStubClsid32", "",
                               GuidToRegistryString(CLSID_AutomationMarshaller));
        registry.SetString(key + "\\TypeLib", "", GuidToRegistryString(library.libid));
        registry.SetString(key + "\\TypeLib", "Version", VersionText(library));
    }
}

void UnregisterTypeLibrary(win32::Registry& registry, const TypeLibrary& library) {
    // Interfaces go before the library's version tree, the reverse of the order
    // RegisterTypeLibrary writes them.
    for (const TypeLibInterface& face : library.interfaces)
        registry.DeleteTree(InterfaceKey(face));
    registry.DeleteTree(TypeLibKey(library) + '\\' + VersionText(library));
    registry.DeleteKey(TypeLibKey(library)); // only when no other version is left
}

HRESULT RegisterServer(std::string_view modulePath) {
    return RunRegistration(modulePath, Mode::Register);
}

HRESULT UnregisterServer(std::string_view modulePath) {
    return RunRegistration(modulePath, Mode::Unregister);
}

} // namespace viewer
