/*
 * Tests TIniFile against files written into a fresh scratch folder. Reads find sections and keys
 * without regard to case, drop spaces around keys and values, and fall back to the default on a
 * missing file, section or key. Writes change a value in place, add a key at the end of its
 * section, or add a new section at the end of the file, and they keep every other line. A reader
 * built before a write still sees the write. A write that fails throws EIniFileException and
 * leaves the file as it was.
 */
#include "platform/vcl/ini_file.h"
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

using vcl::TIniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    vxtest::ScratchDir dir_;
    // Each test gets its own ScratchDir, so this path never holds content left by another test.
    std::string path_ = (dir_ / "VXFarsend.ini").string();
};

TEST_F(IniFileTest, FindsSectionsAndKeysWithoutRegardToCaseAndReturnsValuesAsStored) {
    vxtest::WriteFile(
        path_, "[Setting]\r\nrebootwarning = off \r\nUSER=Administrator\r\n[STARTUP]\r\nIP1=10.0.0.1\r\n");
    const TIniFile ini(path_);
    // The stored line is "rebootwarning = off " and the result is "off", so the spaces around '='
    // and at the end of the line are dropped.
    EXPECT_EQ(ini.ReadString("SETTING", "RebootWarning", "ON"), "off");
    EXPECT_EQ(ini.ReadString("setting", "user", "USER"), "Administrator");
    EXPECT_EQ(ini.ReadString("STARTUP", "ip1", "x"), "10.0.0.1");
    EXPECT_EQ(ini.ReadString("STARTUP", "IP2", "192.168.20.2"), "192.168.20.2");
    EXPECT_EQ(ini.ReadString("MISSING", "IP1", "d"), "d");
}

TEST_F(IniFileTest, AMissingFileGivesEveryDefault) {
    EXPECT_EQ(TIniFile((dir_ / "none.ini").string()).ReadString("STARTUP", "VER", "VX UPDATE "),
              "VX UPDATE ");
}

TEST_F(IniFileTest, BadInputGivesClearResults) {
    // Each case writes `content` to the same file and reads `key` from section "S" with default
    // "d". An expected "d" means the key was not found. For example, with duplicate sections only
    // the first [S] is searched, and it holds A but not K.
    const struct {
        const char* name;
        std::string content;
        const char* key;
        const char* expected;
    } cases[] = {
        {"garbage lines are skipped", "\x01\xff garbage\n[S]\nno equals sign\n;K=comment\nK=v\n", "K", "v"},
        {"the first of duplicate keys wins", "[S]\nK=first\nK=second\n", "K", "first"},
        {"the first of duplicate sections wins", "[S]\nA=1\n[S]\nK=later\n", "K", "d"},
        {"LF line ends", "[S]\nK=lf\n", "K", "lf"},
        {"no line end at the end", "[S]\r\nK=last", "K", "last"},
        {"an empty value is a value", "[S]\nK=\n", "K", ""},
        {"a key outside any section is not found", "K=top\n[S]\n", "K", "d"},
        {"an unclosed section header still names the section", "[S\nK=open\n", "K", "open"},
        {"a value may hold CP932 bytes", "[S]\nK=\x83\x65\x83\x58\x83\x67\n", "K",
         "\x83\x65\x83\x58\x83\x67"},
    };
    for (const auto& c : cases) {
        vxtest::WriteFile(path_, c.content);
        EXPECT_EQ(TIniFile(path_).ReadString("S", c.key, "d"), c.expected) << c.name;
    }
}

TEST_F(IniFileTest, AWriteIsSeenByEveryLaterReadAndKeepsTheRestOfTheFile) {
    vxtest::WriteFile(
        path_,
        "; settings\r\n[STARTUP]\r\nVER=VX UPDATE \r\n\r\n[setting]\r\nBKUPLOG=off\r\nUSER=USER\r\n\r\n"
        "[OTHER]\r\nX=1\r\n");
    TIniFile writer(path_);
    const TIniFile reader(path_);
    // The key is found under "[setting]" and changed in place, and the header keeps its lower-case
    // spelling.
    writer.WriteString("SETTING", "BKUPLOG", "OFF");
    EXPECT_EQ(reader.ReadString("SETTING", "bkuplog", ""), "OFF");
    // RebootWarning goes after USER, the last key of the section and before the blank line. SWITCH
    // does not exist yet, so it becomes a new section at the very end with the file's CRLF line
    // ends.
    writer.WriteString("SETTING", "RebootWarning", "ON");
    writer.WriteString("SWITCH", "UPDATECOMP", "TRUE");
    EXPECT_EQ(vxtest::ReadFile(path_),
              "; settings\r\n[STARTUP]\r\nVER=VX UPDATE \r\n\r\n[setting]\r\nBKUPLOG=OFF\r\n"
              "USER=USER\r\nRebootWarning=ON\r\n\r\n[OTHER]\r\nX=1\r\n[SWITCH]\r\nUPDATECOMP=TRUE\r\n");
}

TEST_F(IniFileTest, WritesFollowTheFilesLineEndsAndCreateAMissingFile) {
    vxtest::WriteFile(path_, "[S]\nA=1");
    TIniFile(path_).WriteString("S", "B", "2");
    // The file uses LF and lacks a final line end, so "\n" is added after "A=1" before the new
    // "B=2\n".
    EXPECT_EQ(vxtest::ReadFile(path_), "[S]\nA=1\nB=2\n");

    // A last line ending in a bare CR is the header the new key goes under, as it is once a line follows.
    vxtest::WriteFile(path_, "[S]\nA=1\n[T\r");
    TIniFile(path_).WriteString("T", "B", "2");
    EXPECT_EQ(vxtest::ReadFile(path_), "[S]\nA=1\n[T\r\nB=2\n");
    EXPECT_EQ(TIniFile(path_).ReadString("T", "B", ""), "2");

    const std::string fresh = (dir_ / "fresh.ini").string();
    TIniFile(fresh).WriteString("SETTING", "BKUPLOG", "ON");
    // A new file gets CRLF line ends and a header in the case the caller gave.
    EXPECT_EQ(vxtest::ReadFile(fresh), "[SETTING]\r\nBKUPLOG=ON\r\n");
}

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheFileWhole) {
    vxtest::WriteFile(path_, "[S]\r\nK=old\r\n");
    // With only owner read permission the write must throw. The file must keep its old bytes, and
    // no ".new" file may be left beside it.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
    EXPECT_THROW(TIniFile(path_).WriteString("S", "K", "new"), vcl::EIniFileException);
    EXPECT_EQ(vxtest::ReadFile(path_), "[S]\r\nK=old\r\n");
    EXPECT_FALSE(std::filesystem::exists(path_ + ".new"));

    // The folder does not exist, so the file cannot be created and the write throws.
    EXPECT_THROW(TIniFile((dir_ / "missing" / "x.ini").string()).WriteString("S", "K", "v"),
                 vcl::EIniFileException);
}

} // namespace
