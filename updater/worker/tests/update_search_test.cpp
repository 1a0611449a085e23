/*
 * Tests SortFileNames and SearchUpdateFiles against real files in scratch folders. The fixture
 * writes files with placeholder content and points the search at the scratch folder. The baseline
 * inputs describe a device at version 310 with build token ABC123, a reboot wait of 100, and
 * update files of version 410. The tests check which files each category takes, their order,
 * whether the category runs, its weight, and the log lines.
 */
#include "tests/support/scratch_dir.h"
#include "updater/worker/file_search.h"
#include "updater/worker/update_search.h"

#include <gtest/gtest.h>

using namespace vxfarsend;

namespace {

using Names = std::vector<std::string>;

TEST(SortFileNames, OrdersByBytesWithCase) {
    Names list = {"CUR2.bmp", "a.bmp", "CUR10.bmp", "Z.bmp"};
    SortFileNames(list);
    // The order is by bytes: upper case comes before lower case, and "CUR10" comes before "CUR2"
    // because '1' < '2'.
    EXPECT_EQ(list, (Names{"CUR10.bmp", "CUR2.bmp", "Z.bmp", "a.bmp"}));
    Names one = {"x"};
    SortFileNames(one);
    EXPECT_EQ(one, Names{"x"});
}

class UpdateSearch : public ::testing::Test {
protected:
    void Make(std::initializer_list<const char*> names) {
        for (const char* name : names)
            vxtest::WriteFile(scratch_ / name, "data");
    }
    SearchOutcome Run() {
        inputs_.updateFolder = scratch_.Path().string();
        return SearchUpdateFiles(inputs_);
    }
    vxtest::ScratchDir scratch_;
    // ABC123 is the installed build token that the CPU test below matches against a file name.
    SearchInputs inputs_{.identityBefore = "VX-T4: 310.1.2.ABC123 x",
                         .versionBefore = ParseDeviceVersion("VX-T4: 310.1.2.ABC123 x"),
                         .rebootWait = 100,
                         .updateFilesVersion = "410"};
};

TEST_F(UpdateSearch, AnEmptyFolderFindsNothingAndLogsNonePerCategory) {
    const SearchOutcome out = Run();
    for (int i = 0; i < kCategoryCount; ++i)
        EXPECT_FALSE(out.enabled[i]) << i;
    // Two banner lines, plus a header line and a "None" line for each category.
    ASSERT_EQ(out.logLines.size(), 2u + 2u * kCategoryCount);
    EXPECT_EQ(out.logLines.front(), "//////////START : Search Update Files//////////");
    EXPECT_EQ(out.logLines[1], "Search CPU Files..........");
    EXPECT_EQ(out.logLines[2], "None");
    EXPECT_EQ(out.logLines.back(), "//////////END : Search Update Files//////////\r\n\r\n");
}

TEST_F(UpdateSearch, FindsEachCategoryWithItsPatternOrderAndWeight) {
    Make({"v410.cpu",  "rsz.bin", "KFPGA_V2.BIN", "R_FPGA.bin", "oem_b.jpg",  "oem_a.htm", "oem_c.gif",
          "INDEX.HTM", "x.cab",   "y.jar",        "CUR2.bmp",   "CUR10.bmp",  "ICON1.bmp", "a.sdt",
          "g.tbl",     "s.cst",   "logo.bmp",     "SIPDT2.bmp", "SIPDT1.bmp", "f.orz"});
    const SearchOutcome out = Run();
    const auto files = [&](Category c) { return out.files[Index(c)]; };
    const auto weight = [&](Category c) { return out.weight[Index(c)]; };
    EXPECT_EQ(files(Category::CPU), Names{"v410.cpu"});
    // The CPU weight follows the reboot wait: 100 * 5 / 2 + 262 = 512. With 160 it is 400 + 262 =
    // 662, as checked further down.
    EXPECT_EQ(weight(Category::CPU), 100 * 5 / 2 + 262);
    EXPECT_EQ(files(Category::FPGA), Names{"KFPGA_V2.BIN"});
    // A lower-case "r" is not the excluded prefix: rsz.bin would be FPGA if it came first. Names
    // compare upper-cased, so RSZ.BIN comes before R_FPGA.BIN and is the first RESIZE match.
    EXPECT_EQ(files(Category::RESIZE), Names{"rsz.bin"});
    EXPECT_EQ(files(Category::WEB0),
              (Names{"oem_a.htm", "oem_c.gif", "oem_b.jpg"})); // pattern order, unsorted
    // In these cases list categories weigh count / 2 + 30: three web files give 1 + 30 = 31, and
    // 520 icons give 290. The logo weight is 40.
    EXPECT_EQ(weight(Category::WEB0), 3 / 2 + 30);
    EXPECT_EQ(files(Category::WEB1), (Names{"INDEX.HTM", "x.cab", "y.jar"}));
    EXPECT_EQ(files(Category::CURSOR), (Names{"CUR10.bmp", "CUR2.bmp"}));
    EXPECT_EQ(files(Category::LOGO), Names{"logo.bmp"});
    EXPECT_EQ(weight(Category::LOGO), 40);
    EXPECT_EQ(files(Category::SIP), (Names{"SIPDT1.bmp", "SIPDT2.bmp"}));
    EXPECT_TRUE(out.enabled[Index(Category::FONT)]);
    // With this set of files every category is enabled.
    for (int i = 0; i < kCategoryCount; ++i)
        EXPECT_TRUE(out.enabled[i]) << i;
    // The log reports each found list by its count as "N files".
    EXPECT_NE(std::find(out.logLines.begin(), out.logLines.end(), "3 files"), out.logLines.end());
    EXPECT_NE(std::find(out.logLines.begin(), out.logLines.end(), "1 files"), out.logLines.end());
}

TEST_F(UpdateSearch, LowerCaseRBinIsTakenAsFpgaAndAlsoAsResize) {
    // With no R_FPGA.bin present, this one file lands in both lists.
    Make({"rsz.bin"});
    const SearchOutcome out = Run();
    EXPECT_EQ(out.files[Index(Category::FPGA)], Names{"rsz.bin"});
    EXPECT_EQ(out.files[Index(Category::RESIZE)], Names{"rsz.bin"});
}

TEST_F(UpdateSearch, CpuFileCarryingTheInstalledBuildRunsOnlyWhenAlwaysUpdating) {
    // The name carries the device's installed token ABC123, so the CPU category is skipped unless
    // alwaysCpuUpdate is set.
    Make({"T4_ABC123.cpu"});
    EXPECT_FALSE(Run().enabled[Index(Category::CPU)]);
    inputs_.alwaysCpuUpdate = true;
    EXPECT_TRUE(Run().enabled[Index(Category::CPU)]);
}

TEST_F(UpdateSearch, RebootWaitOf160MakesTheCpuWeight662) {
    Make({"a.cpu"});
    inputs_.rebootWait = 160;
    EXPECT_EQ(Run().weight[Index(Category::CPU)], 662);
}

TEST_F(UpdateSearch, FontNeedsExactlyOneFileAndFirmware310AfterTheRun) {
    struct Case {
        Names files;
        const char* versionBefore;
        const char* filesVersion;
        bool enabled;
    };
    // The font category needs exactly one .orz file and a version of at least 310. Without a CPU
    // file, the device's own version (200) is compared. With a CPU file, the update files' version
    // is compared instead: 410 passes, while 191 fails even though the device is at 410.
    const Case cases[] = {
        {{"f.orz"}, "VX-T4: 310.1.2.3", "410", true},
        {{}, "VX-T4: 310.1.2.3", "410", false},
        {{"f.orz", "g.orz"}, "VX-T4: 310.1.2.3", "410", false},
        {{"f.orz"}, "VX-T4: 200.1.2.3", "410", false},         // no CPU file: the device's version counts
        {{"f.orz", "a.cpu"}, "VX-T4: 200.1.2.3", "410", true}, // the CPU file's version counts
        {{"f.orz", "a.cpu"}, "VX-T4: 410.1.2.3", "191", false},
    };
    for (const Case& c : cases) {
        vxtest::ScratchDir folder;
        for (const std::string& name : c.files)
            vxtest::WriteFile(folder / name, "x");
        // Each case copies the baseline inputs and gets its own folder, so files from one case
        // never reach the next.
        SearchInputs inputs = inputs_;
        inputs.updateFolder = folder.Path().string();
        inputs.versionBefore = ParseDeviceVersion(c.versionBefore);
        inputs.updateFilesVersion = c.filesVersion;
        EXPECT_EQ(SearchUpdateFiles(inputs).enabled[Index(Category::FONT)], c.enabled) << c.versionBefore;
    }
}

TEST_F(UpdateSearch, ListsGrowPastFiveHundredNames) {
    // 520 names go past 500, to show that a list holds them all.
    for (int i = 0; i < 520; ++i)
        vxtest::WriteFile(scratch_ / ("ICON" + std::to_string(i) + ".bmp"), "x");
    const SearchOutcome out = Run();
    EXPECT_EQ(out.files[Index(Category::ICON)].size(), 520u);
    EXPECT_EQ(out.weight[Index(Category::ICON)], 520 / 2 + 30);
}

} // namespace
