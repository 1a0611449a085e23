/*
 * Tests the registration script against an in-memory registry, and the exported RegisterServer and
 * UnregisterServer against a registry file. ControlTable and TypeLibraryTable list the exact
 * entries registration must produce, compared in sorted order with Registry::Entries. Preexisting
 * seeds stale entries under the class key and another program's class, showing that registration
 * rebuilds its own class key and unregistration removes nothing else. The fixture points
 * VX_REGISTRY at a scratch file, which is where the server functions load and save in these tests.
 */
#include "tests/support/scratch_dir.h"
#include "viewer/registration/module_registration.h"
#include "viewer/registration/module_resources.h"
#include "viewer/registration/registration_script.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>

namespace win32 {
// Lets the test framework print entries on failure, showing "(key)" for an entry that has no data.
void PrintTo(const Registry::Entry& entry, std::ostream* out) {
    *out << "\n[" << entry.key << "] \"" << entry.name << "\"=" << entry.data.value_or("(key)");
}
} // namespace win32

namespace {

using Entry = win32::Registry::Entry;

constexpr const char* kClass = "HKEY_CLASSES_ROOT\\CLSID\\{8B0BF413-D973-4498-87AD-C5B2E44D7095}";
constexpr const char* kModule = "/opt/vx/lib/libT4.so";

// The control's entries, as a browser's registration must leave them.
std::vector<Entry> ControlTable() {
    // Key-only entries such as Programmable and Control have no data; ToolboxBitmap32 names the
    // module with bitmap id 101, the value of kToolboxBitmapResource.
    const std::string c = kClass;
    const std::string id = "{8B0BF413-D973-4498-87AD-C5B2E44D7095}";
    return {
        {"HKEY_CLASSES_ROOT\\CLSID", "", std::nullopt},
        {"HKEY_CLASSES_ROOT\\T4.ImageView.1", "", "ImageView Class"},
        {"HKEY_CLASSES_ROOT\\T4.ImageView.1\\CLSID", "", id},
        {"HKEY_CLASSES_ROOT\\T4.ImageView", "", "ImageView Class"},
        {"HKEY_CLASSES_ROOT\\T4.ImageView\\CLSID", "", id},
        {"HKEY_CLASSES_ROOT\\T4.ImageView\\CurVer", "", "T4.ImageView.1"},
        {c, "", "ImageView Class"},
        {c + "\\ProgID", "", "T4.ImageView.1"},
        {c + "\\VersionIndependentProgID", "", "T4.ImageView"},
        {c + "\\Programmable", "", std::nullopt},
        {c + "\\InprocServer32", "", kModule},
        {c + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {c + "\\Control", "", std::nullopt},
        {c + "\\ToolboxBitmap32", "", std::string(kModule) + ", 101"},
        {c + "\\MiscStatus", "", "0"},
        {c + "\\MiscStatus\\1", "", "131473"},
        {c + "\\TypeLib", "", "{28A8FB87-7A97-4230-8F14-273387641EEC}"},
        {c + "\\Version", "", "1.0"},
    };
}

std::vector<Entry> TypeLibraryTable() {
    // Holds version 1.0 with its 409 locale subkey, the module path under linux and HELPDIR as
    // kModule's folder; ProxyStubClsid32 appears because IImageView is marked for OLE automation.
    const std::string lib = "HKEY_CLASSES_ROOT\\TypeLib\\{28A8FB87-7A97-4230-8F14-273387641EEC}";
    const std::string face = "HKEY_CLASSES_ROOT\\Interface\\{433EE6EB-1A18-444E-BAE6-92D7F1C11C7C}";
    return {
        {"HKEY_CLASSES_ROOT\\TypeLib", "", std::nullopt},
        {lib, "", std::nullopt},
        {lib + "\\1.0", "", "T4 1.0 ﾀｲﾌﾟ ﾗｲﾌﾞﾗﾘ"},
        {lib + "\\1.0\\409", "", std::nullopt},
        {lib + "\\1.0\\FLAGS", "", "0"},
        {lib + "\\1.0\\409\\linux", "", kModule},
        {lib + "\\1.0\\HELPDIR", "", "/opt/vx/lib"},
        {"HKEY_CLASSES_ROOT\\Interface", "", std::nullopt},
        {face, "", "IImageView"},
        {face + "\\ProxyStubClsid32", "", "{00020424-0000-0000-C000-000000000046}"},
        {face + "\\TypeLib", "", "{28A8FB87-7A97-4230-8F14-273387641EEC}"},
        {face + "\\TypeLib", "Version", "1.0"},
    };
}

std::vector<Entry> Sorted(std::vector<Entry> entries) {
    // Entries() is compared against lists sorted this way, so its own order is Entry's sort order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A registry as another program's registration and an earlier, different one of ours left it.
win32::Registry Preexisting() {
    win32::Registry registry;
    // Written under the short root HKCR but expected back under HKEY_CLASSES_ROOT, so the registry
    // treats both names as one root.
    registry.SetString("HKCR\\CLSID\\{00000000-1111-2222-3333-444444444444}", "", "Other Class");
    // These stale entries must be gone after Register, and the old InprocServer32 path replaced.
    registry.SetString(std::string(kClass) + "\\Programmable\\Stale", "", "old");
    registry.SetString(std::string(kClass) + "\\Obsolete", "", "old");
    registry.SetString(std::string(kClass) + "\\InprocServer32", "", "/old/libT4.so");
    return registry;
}

TEST(RegistrationScript, WritesExactlyTheTableAndUnregisterLeavesOthers) {
    std::string error;
    const auto script = viewer::RegistrationScript::Parse(
        viewer::ResourceText("REGISTRY", viewer::kRegistrationResource), kModule, &error);
    ASSERT_TRUE(script) << error;

    win32::Registry registry = Preexisting();
    script->Register(registry);
    std::vector<Entry> expected = ControlTable();
    expected.push_back(
        {"HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}", "", "Other Class"});
    EXPECT_EQ(registry.Entries(), Sorted(expected)) << "the class key is written afresh";

    script->Register(registry);
    EXPECT_EQ(registry.Entries(), Sorted(expected)) << "registering twice changes nothing";

    // Only the shared CLSID parent and the other program's class remain.
    script->Unregister(registry);
    EXPECT_EQ(registry.Entries(),
              (std::vector<Entry>{
                  {"HKEY_CLASSES_ROOT\\CLSID", "", std::nullopt},
                  {"HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}", "", "Other Class"}}));

    // A registry that held nothing but what Register wrote must come back to the bare CLSID key.
    win32::Registry empty;
    script->Register(empty);
    script->Unregister(empty);
    EXPECT_EQ(empty.Entries(), (std::vector<Entry>{{"HKEY_CLASSES_ROOT\\CLSID", "", std::nullopt}}))
        << "CLSID itself is never deleted";
}

TEST(RegistrationScript, MalformedScriptsAreRefused) {
    // Each script is paired with a fragment of its expected error; lines count from 1, root lines
    // included.
    const std::pair<const char*, const char*> cases[] = {
        {"key A = \"x\"\n", "line 1: no root"},
        {"root HKCR\nmove A\n", "line 2: unknown"},
        {"root HKCR\nkey A = x\n", "line 2: expected"},
        {"root HKCR\nkey A = \"x\n", "line 2: expected"},
        {"root HKCR\nvalue A\n", "line 2: a value needs"},
    };
    for (const auto& [text, why] : cases) {
        std::string error;
        EXPECT_FALSE(viewer::RegistrationScript::Parse(text, kModule, &error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

class ServerRegistration : public ::testing::Test {
protected:
    // The third argument overwrites any VX_REGISTRY already set.
    void SetUp() override { ::setenv("VX_REGISTRY", file_.c_str(), 1); }
    void TearDown() override { ::unsetenv("VX_REGISTRY"); }
    win32::Registry Saved() const { return win32::Registry::Load(file_).value(); }

    vxtest::ScratchDir scratch_;
    // Declared after scratch_, so it is initialised after the directory exists.
    std::string file_ = (scratch_ / "registry.reg").string();
};

TEST_F(ServerRegistration, RegistersTheTableAndTheTypeLibrary) {
    ASSERT_EQ(viewer::RegisterServer(kModule), S_OK);
    std::vector<Entry> expected = ControlTable();
    for (Entry& entry : TypeLibraryTable())
        expected.push_back(entry);
    EXPECT_EQ(Saved().Entries(), Sorted(expected));

    // After unregistering, only the three parent keys stay, each as a key without data.
    ASSERT_EQ(viewer::UnregisterServer(kModule), S_OK);
    EXPECT_EQ(Saved().Entries(), (std::vector<Entry>{{"HKEY_CLASSES_ROOT\\CLSID", "", std::nullopt},
                                                     {"HKEY_CLASSES_ROOT\\Interface", "", std::nullopt},
                                                     {"HKEY_CLASSES_ROOT\\TypeLib", "", std::nullopt}}));
}

TEST_F(ServerRegistration, PathOf260CharactersOrMoreFails) {
    // "/" plus 258 characters is 259 code units, one under kMaxPath; one character more reaches
    // 260 and fails.
    const std::string fits = "/" + std::string(258, 'a');
    const std::string tooLong = "/" + std::string(259, 'a');
    EXPECT_EQ(viewer::RegisterServer(tooLong), viewer::E_NOT_SUFFICIENT_BUFFER);
    // The file is never created because the length check comes before the registry is loaded.
    EXPECT_FALSE(std::filesystem::exists(file_)) << "nothing written";
    EXPECT_EQ(viewer::UnregisterServer(tooLong), viewer::E_NOT_SUFFICIENT_BUFFER);
    EXPECT_EQ(viewer::RegisterServer(fits), S_OK);
    // The accepted path is written verbatim as the InprocServer32 default value.
    EXPECT_EQ(Saved().GetString(std::string(kClass) + "\\InprocServer32", ""), fits);
}

TEST_F(ServerRegistration, UnreadableRegistryFailsWithoutWriting) {
    // Load fails on this content, so no edit runs and the file keeps its bytes.
    vxtest::WriteFile(file_, "not a registry");
    EXPECT_EQ(viewer::RegisterServer(kModule), REGDB_E_READREGDB);
    EXPECT_EQ(vxtest::ReadFile(file_), "not a registry");
}

TEST_F(ServerRegistration, UnwritableRegistryFails) {
    // A regular file where a directory is needed makes the save fail. Loading the missing file
    // still succeeds, so both calls end with the write error.
    vxtest::WriteFile(scratch_ / "file", "");
    const std::string underAFile = (scratch_ / "file/registry.reg").string();
    ::setenv("VX_REGISTRY", underAFile.c_str(), 1);
    EXPECT_EQ(viewer::RegisterServer(kModule), REGDB_E_WRITEREGDB);
    EXPECT_EQ(viewer::UnregisterServer(kModule), REGDB_E_WRITEREGDB);
}

} // namespace
