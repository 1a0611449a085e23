/*
 * Tests file searching through FindFirst, FindNext and FindClose, the attribute helpers,
 * CreateDir, FileExists and ChangeFileExt, each in a fresh scratch folder. FindAll collects names
 * until a search call returns nonzero and then always calls FindClose. The expected lists pin down
 * both which names match and the order they come in.
 */
#include "platform/vcl/sysutils.h"
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<std::string> FindAll(const std::string& pattern, int attributes) {
    std::vector<std::string> names;
    vcl::TSearchRec record;
    for (int found = vcl::FindFirst(pattern, attributes, record); found == 0; found = vcl::FindNext(record))
        names.push_back(record.Name);
    vcl::FindClose(record);
    return names;
}

TEST(FileSearch, MatchesWithoutRegardToCaseAndReturnsNamesInCaseFreeOrder) {
    vxtest::ScratchDir dir;
    for (const char* name : {"b.CPU", "A.cpu", "c.cpu.bak", "a2.Cpu", "readme.txt"})
        vxtest::WriteFile(dir / name, "x");
    std::filesystem::create_directory(dir / "d.cpu");
    // Extensions match without regard to case. "c.cpu.bak" is left out because the pattern must
    // match the whole name. With faAnyFile the folder d.cpu is listed, and masking out faDirectory
    // drops it. Names compare as upper case, and "A.CPU" comes before "A2.CPU" because '.' (0x2E)
    // is below '2' (0x32).
    EXPECT_EQ(FindAll((dir / "*.cpu").string(), vcl::faAnyFile),
              (std::vector<std::string>{"A.cpu", "a2.Cpu", "b.CPU", "d.cpu"}));
    EXPECT_EQ(FindAll((dir / "*.cpu").string(), vcl::faAnyFile & ~vcl::faDirectory),
              (std::vector<std::string>{"A.cpu", "a2.Cpu", "b.CPU"}));
    // '?' stands for exactly one character, so "a2.Cpu" no longer matches.
    EXPECT_EQ(FindAll((dir / "?.cpu").string(), vcl::faAnyFile),
              (std::vector<std::string>{"A.cpu", "b.CPU", "d.cpu"}));
    // A folder that does not exist gives no names.
    EXPECT_TRUE(FindAll((dir / "none" / "*").string(), vcl::faAnyFile).empty());
}

TEST(FileSearch, OrdersNamesAsUpperCaseLikeAnNtfsFolder) {
    struct Case {
        std::vector<const char*> names;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {{"K_FPGA.bin", "KFPGA.bin"}, {"KFPGA.bin", "K_FPGA.bin"}},
        {{"a[1.bin", "a^1.bin", "aZ.bin", "a`1.bin", "a.bin"},
         {"a.bin", "aZ.bin", "a[1.bin", "a^1.bin", "a`1.bin"}},
        {{"\x82\xa0.bin", "z.bin"}, {"z.bin", "\x82\xa0.bin"}},
    };
    for (const Case& c : cases) {
        vxtest::ScratchDir dir;
        for (const char* name : c.names)
            vxtest::WriteFile(dir / name, "x");
        EXPECT_EQ(FindAll((dir / "*.bin").string(), vcl::faAnyFile), c.order) << c.names.front();
    }
}

TEST(FileSearch, GivesSizes) {
    vxtest::ScratchDir dir;
    vxtest::WriteFile(dir / "f.bin", std::string(345678, 'x'));
    vcl::TSearchRec record;
    ASSERT_EQ(vcl::FindFirst((dir / "*.bin").string(), vcl::faAnyFile, record), 0);
    // Size is the file's length in bytes.
    EXPECT_EQ(record.Size, 345678);
}

TEST(FileHelpers, AttributesExtensionsAndFolders) {
    vxtest::ScratchDir dir;
    const std::string file = (dir / "VXFarsend.ini").string();
    // A missing file gives -1 from FileGetAttr, and FileSetAttr on it returns nonzero.
    EXPECT_EQ(vcl::FileGetAttr(file), -1);
    EXPECT_NE(vcl::FileSetAttr(file, 0), 0) << "a missing file cannot be changed";
    vxtest::WriteFile(file, "");
    ASSERT_EQ(vcl::FileSetAttr(file, vcl::faReadOnly), 0);
    EXPECT_TRUE(vcl::FileGetAttr(file) & vcl::faReadOnly);
    // DeleteFile refuses a read-only file, so the attribute is cleared before the second delete.
    EXPECT_FALSE(vcl::DeleteFile(file)) << "a read-only file stays";
    ASSERT_EQ(vcl::FileSetAttr(file, 0), 0);
    EXPECT_TRUE(vcl::DeleteFile(file));
    EXPECT_FALSE(vcl::FileExists(file));

    EXPECT_TRUE(vcl::CreateDir((dir / "UPDATEFILES").string()));
    // CreateDir returns false for a folder that already exists.
    EXPECT_FALSE(vcl::CreateDir((dir / "UPDATEFILES").string()));
    vxtest::WriteFile(dir / "UPDATEFILES" / "mcs14.CST", "");
    // FileExists finds the file even though the name's case differs.
    EXPECT_TRUE(vcl::FileExists((dir / "UPDATEFILES" / "MCS14.cst").string()));

    EXPECT_EQ(vcl::ChangeFileExt("/opt/vx/VXFarsend", ".ini"), "/opt/vx/VXFarsend.ini");
    // Only the extension of the last name changes. The dot in the folder "vx.d" is kept.
    EXPECT_EQ(vcl::ChangeFileExt("/opt/vx.d/VXFarsend.exe", ".log"), "/opt/vx.d/VXFarsend.log");
}

} // namespace
