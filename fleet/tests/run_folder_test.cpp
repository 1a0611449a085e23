/*
 * Tests fleet::PrepareRunFolder, which gives each device its own folder under the updater's
 * "fleet" folder. The settings file is copied there so each device can keep its own, while the
 * update files are reached through per-file links into the shared folder. The second test calls it
 * again on an existing folder to show what is kept and what follows the shared files.
 */
#include "fleet/run_folder.h"
#include "tests/support/scratch_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class RunFolder : public testing::Test {
protected:
    // An updater folder with settings, a parameter file, a HELP folder and two update files. A
    // parked file sits under UPDATEFILES/NotUp, which the run folders must leave out.
    void SetUp() override {
        vxtest::WriteFile(updater_ / "VXFarsend.ini", "[SETTING]\r\nUSER=Administrator\r\n");
        vxtest::WriteFile(updater_ / "VXFarsend.prm", "L\r\n");
        fs::create_directories(updater_ / "UPDATEFILES" / "NotUp");
        fs::create_directories(updater_ / "HELP");
        vxtest::WriteFile(updater_ / "UPDATEFILES" / "KFPGA_V2.BIN", "fpga");
        vxtest::WriteFile(updater_ / "UPDATEFILES" / "LOGO.bmp", "logo");
        vxtest::WriteFile(updater_ / "UPDATEFILES" / "NotUp" / "parked.bin", "parked");
    }

    // On failure the test is marked failed and an empty path is returned, so later checks fail on
    // missing files rather than crashing.
    fs::path Prepare() {
        QString error;
        const auto folder =
            fleet::PrepareRunFolder(QString::fromStdString(updater_.Path().string()), "127.0.0.2", error);
        EXPECT_TRUE(folder) << error.toStdString();
        return folder ? fs::path(folder->toStdString()) : fs::path();
    }

    vxtest::ScratchDir updater_;
};

// The run folder is fleet/<address>. VXFarsend.ini is a real copy that the device's run can
// change. UPDATEFILES is a real folder that holds one link per shared file, not a link to the
// shared folder itself.
TEST_F(RunFolder, HoldsItsOwnSettingsAndLinksToTheSharedFiles) {
    const fs::path run = Prepare();
    EXPECT_EQ(run, updater_ / "fleet" / "127.0.0.2");
    EXPECT_FALSE(fs::is_symlink(run / "VXFarsend.ini"));
    EXPECT_EQ(vxtest::ReadFile(run / "VXFarsend.ini"), "[SETTING]\r\nUSER=Administrator\r\n");
    EXPECT_EQ(vxtest::ReadFile(run / "VXFarsend.prm"), "L\r\n");
    EXPECT_TRUE(fs::is_directory(run / "HELP"));
    EXPECT_FALSE(fs::is_symlink(run / "UPDATEFILES"));
    EXPECT_TRUE(fs::is_symlink(run / "UPDATEFILES" / "KFPGA_V2.BIN"));
    EXPECT_EQ(vxtest::ReadFile(run / "UPDATEFILES" / "LOGO.bmp"), "logo");
    // Parked files stay out of the runs.
    EXPECT_FALSE(fs::exists(run / "UPDATEFILES" / "NotUp"));
}

// Between the two calls, the run's ini is changed, a Temp folder is added, and one shared file is
// removed while another is added. The second call must keep the ini and Temp as they are and bring
// the links in line with the shared folder.
TEST_F(RunFolder, TheDevicesSettingsAreKeptAndTheLinksFollowTheSharedFolder) {
    const fs::path run = Prepare();
    vxtest::WriteFile(run / "VXFarsend.ini", "[SWITCH]\r\nUPDATECOMP=FALSE\r\n");
    fs::create_directories(run / "UPDATEFILES" / "Temp");
    fs::remove(updater_ / "UPDATEFILES" / "LOGO.bmp");
    vxtest::WriteFile(updater_ / "UPDATEFILES" / "FONT01.fnt", "font");

    Prepare();
    EXPECT_EQ(vxtest::ReadFile(run / "VXFarsend.ini"), "[SWITCH]\r\nUPDATECOMP=FALSE\r\n");
    // symlink_status is used so that a dangling link left for the removed file would still count
    // as existing and fail this check.
    EXPECT_FALSE(fs::exists(fs::symlink_status(run / "UPDATEFILES" / "LOGO.bmp")));
    EXPECT_EQ(vxtest::ReadFile(run / "UPDATEFILES" / "FONT01.fnt"), "font");
    EXPECT_TRUE(fs::is_directory(run / "UPDATEFILES" / "Temp"));
}

} // namespace
