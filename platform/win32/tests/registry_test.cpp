/*
 * Tests the Registry against .reg text: lookup without case and with root abbreviations, string
 * escapes, non-string values kept through a round trip, deleting keys and values by calls and by
 * file lines, refusing malformed input with its line number, saving over a file, and DefaultPath's
 * environment lookup.
 */
#include "platform/win32/registry.h"
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using win32::Registry;

// Starts with a UTF-8 byte order mark and holds a comment, escaped backslashes and quotes, a dword
// value and a key with no values, so reading and writing back cover each form.
constexpr const char* kText = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                              "\r\n"
                              "; a comment\r\n"
                              "[HKEY_CLASSES_ROOT\\T4.ImageView]\r\n"
                              "@=\"ImageView Class\"\r\n"
                              "\r\n"
                              "[HKEY_CLASSES_ROOT\\CLSID\\{AB}\\InprocServer32]\r\n"
                              "@=\"C:\\\\dir\\\\lib \\\"quoted\\\".so\"\r\n"
                              "\"ThreadingModel\"=\"Apartment\"\r\n"
                              "\"Flags\"=dword:00000001\r\n"
                              "[HKEY_CLASSES_ROOT\\CLSID\\{AB}\\Control]\r\n";

TEST(Registry, ReadsValuesWithEscapesAndFindsKeysWithoutCase) {
    std::string error;
    auto registry = Registry::FromText(kText, &error);
    ASSERT_TRUE(registry) << error;
    // A lower-case path with the HKCR abbreviation and an empty name reaches the default value
    // written as @.
    EXPECT_EQ(registry->GetString("hkcr\\t4.imageview", ""), "ImageView Class");
    // In the .reg text doubled backslashes and backslash-quote read back as single characters.
    EXPECT_EQ(registry->GetString("HKEY_CLASSES_ROOT\\clsid\\{ab}\\INPROCSERVER32", ""),
              "C:\\dir\\lib \"quoted\".so");
    EXPECT_EQ(registry->GetString("HKCR\\CLSID\\{AB}\\InprocServer32", "threadingmodel"), "Apartment");
    // Flags exists but is a dword, so GetString gives nothing.
    EXPECT_FALSE(registry->GetString("HKCR\\CLSID\\{AB}\\InprocServer32", "Flags")) << "not a string";
    // CLSID has no section of its own; it exists because a key below it was read.
    EXPECT_TRUE(registry->KeyExists("HKCR\\CLSID")) << "parents of a key exist";
    EXPECT_EQ(registry->SubKeys("HKCR\\CLSID\\{AB}"),
              (std::vector<std::string>{"Control", "InprocServer32"}));

    // What is written reads back the same, the other value type included.
    auto again = Registry::FromText(registry->ToText(), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->ToText(), registry->ToText());
    // The dword value is written back with its text as read.
    EXPECT_NE(again->ToText().find("\"Flags\"=dword:00000001"), std::string::npos);
}

TEST(Registry, DeletingKeys) {
    auto registry = Registry::FromText(kText);
    ASSERT_TRUE(registry);
    // {AB} has two subkeys, so DeleteKey leaves it.
    EXPECT_FALSE(registry->DeleteKey("HKCR\\CLSID\\{AB}")) << "a key with subkeys stays";
    EXPECT_TRUE(registry->DeleteKey("HKCR\\CLSID\\{AB}\\Control"));
    // DeleteTree removes {AB} together with InprocServer32, the path matched without regard to
    // case.
    EXPECT_TRUE(registry->DeleteTree("hkcr\\clsid\\{ab}"));
    EXPECT_FALSE(registry->KeyExists("HKCR\\CLSID\\{AB}\\InprocServer32"));
    EXPECT_TRUE(registry->KeyExists("HKCR\\CLSID"));
    EXPECT_FALSE(registry->DeleteTree("HKCR\\Missing"));
    EXPECT_TRUE(registry->DeleteValue("HKCR\\T4.ImageView", ""));
    // Keys left without values appear once each with no data: CLSID lost its only subkey and
    // T4.ImageView its default value.
    EXPECT_EQ(registry->Entries(),
              (std::vector<Registry::Entry>{{"HKEY_CLASSES_ROOT\\CLSID", "", std::nullopt},
                                            {"HKEY_CLASSES_ROOT\\T4.ImageView", "", std::nullopt}}));
}

TEST(Registry, FilesCanDeleteKeysAndValues) {
    // [-key] deletes A with its child B, and "Y"=- deletes y regardless of case, so only z
    // survives.
    const auto registry = Registry::FromText("Windows Registry Editor Version 5.00\r\n"
                                             "[HKEY_CLASSES_ROOT\\A\\B]\r\n@=\"b\"\r\n\"x\"=\"1\"\r\n"
                                             "[HKEY_CLASSES_ROOT\\C]\r\n\"y\"=\"2\"\r\n\"z\"=\"3\"\r\n"
                                             "[-HKEY_CLASSES_ROOT\\A]\r\n"
                                             "[HKEY_CLASSES_ROOT\\C]\r\n\"Y\"=-\r\n");
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->Entries(), (std::vector<Registry::Entry>{{"HKEY_CLASSES_ROOT\\C", "z", "3"}}));
}

TEST(Registry, MalformedFilesAreRefused) {
    // Each text is paired with the line its error must name: a wrong header, a value before any
    // key, an unclosed bracket, an unclosed string, and a missing equals sign.
    const std::pair<const char*, const char*> cases[] = {
        {"REGEDIT4\r\n[HKEY_CLASSES_ROOT\\X]\r\n", "line 1"},
        {"Windows Registry Editor Version 5.00\r\n@=\"outside\"\r\n", "line 2"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_CLASSES_ROOT\\X\r\n", "line 2"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_CLASSES_ROOT\\X]\r\n@=\"open\r\n", "line 3"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_CLASSES_ROOT\\X]\r\n\"a\"\"b\"\r\n", "line 3"},
        // Written back as "[-X]", it would delete the key.
        {"Windows Registry Editor Version 5.00\r\n[\\-X]\r\n", "line 2"},
    };
    for (const auto& [text, where] : cases) {
        std::string error;
        EXPECT_FALSE(Registry::FromText(text, &error)) << text;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
}

TEST(Registry, SaveReplacesTheFileWholeAndMissingFileIsEmpty) {
    vxtest::ScratchDir scratch;
    // The parent folders do not exist: Load sees an empty registry and Save creates them.
    const auto file = scratch / "deep/folder/registry.reg";
    auto empty = Registry::Load(file);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Entries().empty());

    Registry registry;
    registry.SetString("HKCR\\A", "", "one");
    ASSERT_TRUE(registry.Save(file));
    registry.SetString("HKCR\\A", "", "two");
    // The second Save goes over an existing file, and the loaded value confirms the new content
    // won.
    ASSERT_TRUE(registry.Save(file));
    const auto loaded = Registry::Load(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetString("HKCR\\A", ""), "two");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    vxtest::WriteFile(file, "garbage");
    // A file that exists but does not parse gives nothing, unlike a missing one.
    EXPECT_FALSE(Registry::Load(file));
}

TEST(Registry, DefaultPathFollowsTheEnvironment) {
    const char* saved = std::getenv("VX_REGISTRY");
    // The prior VX_REGISTRY and HOME are kept so the environment can be restored for later tests.
    const std::string previous = saved ? saved : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("VX_REGISTRY", "/tmp/x.reg", 1);
    EXPECT_EQ(Registry::DefaultPath(), "/tmp/x.reg");
    ::unsetenv("VX_REGISTRY");
    ::setenv("HOME", "/home/someone", 1);
    // With VX_REGISTRY unset, the path is built under HOME.
    EXPECT_EQ(Registry::DefaultPath(), "/home/someone/.local/share/vx/registry.reg");
    ::setenv("HOME", home.c_str(), 1);
    // VX_REGISTRY is put back only if it was set before; otherwise it stays unset.
    if (saved)
        ::setenv("VX_REGISTRY", previous.c_str(), 1);
}

} // namespace
