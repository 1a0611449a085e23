/*
 * Tests the Setting menu toggles and the version box on a main window built by ShellTest in a
 * scratch folder. Each toggle must write ON or OFF to the settings file at once, flip its flag and
 * its check mark, and leave other keys alone. A toggle whose write fails must show one stop box
 * and change nothing. The version box must read the version from the settings file again each time
 * it is shown.
 */
#include "updater/shell/about_box.h"
#include "updater/shell/tests/shell_fixture.h"

using shelltest::ShellTest;

namespace {

// Reads the settings file from disk on every call, so each check sees what the last click wrote;
// "missing" is returned when the key is absent.
std::string Setting(const vxtest::ScratchDir& dir, const char* key) {
    return vcl::TIniFile((dir / "VXFarsend.ini").string()).ReadString("SETTING", key, "missing");
}

TEST_F(ShellTest, EachToggleWritesOnOrOffAtOnceAndMovesItsCheckMark) {
    WriteParameters("L");
    WriteSettings("[SETTING]\r\nUSER=Administrator\r\nBKUPLOG=off\r\nAutoOffFireWall=ON\r\n");
    const auto form = MakeWindow();
    ASSERT_TRUE(form);
    // Ties each menu item to the window's flag and its settings key; `initially` is the state the
    // window built from the settings written above.
    const struct {
        vcl::TMenuItem& item;
        std::atomic<bool>& flag;
        const char* key;
        bool initially;
    } toggles[] = {
        {form->SettingCF, form->CF_USB_Warning, "CF_USB_Warning", true},
        {form->SettingFW, form->AutoOffFireWall, "AutoOffFireWall", true},
        {form->SettingVV, form->VersionView_AfterExecution, "VersionView_AfterExecution", true},
        {form->SettingRW, form->RebootWarning, "RebootWarning", true},
        {form->SettingAU, form->AlwaysCPUUpdate, "AlwaysCPUUpdate", false},
        {form->SettingBL, form->BKUPLOG, "BKUPLOG", true}, // "off" in lower case counts as on
    };
    // Each toggle is clicked twice, so it ends where it started and the later toggles begin from
    // an unchanged file.
    for (const auto& t : toggles) {
        EXPECT_EQ(t.item.Checked(), t.initially) << t.key;
        t.item.Click();
        // The written value is upper-case "OFF" or "ON", whatever case the file held before.
        EXPECT_EQ(Setting(dir_, t.key), t.initially ? "OFF" : "ON") << t.key;
        EXPECT_EQ(t.flag, !t.initially) << t.key;
        EXPECT_EQ(t.item.Checked(), !t.initially) << t.key;
        t.item.Click();
        EXPECT_EQ(Setting(dir_, t.key), t.initially ? "ON" : "OFF") << t.key;
        EXPECT_EQ(t.flag, t.initially) << t.key;
    }
    // A key that no toggle owns survives all the rewrites.
    EXPECT_EQ(Setting(dir_, "USER"), "Administrator");
}

TEST_F(ShellTest, AToggleThatCannotBeWrittenShowsTheErrorAndChangesNothing) {
    WriteParameters("L");
    WriteSettings("[SETTING]\r\nUSER=Administrator\r\n");
    const auto form = MakeWindow();
    ASSERT_TRUE(form);
    // With the settings file read-only, the toggle's write fails.
    std::filesystem::permissions(dir_ / "VXFarsend.ini", std::filesystem::perms::owner_read);
    vcl::Application.Guard([&] { form->SettingRW.Click(); });
    // The flag and the check mark both stay on, so a failed write changes neither.
    EXPECT_TRUE(form->RebootWarning);
    EXPECT_TRUE(form->SettingRW.Checked());
    ASSERT_EQ(boxes_->Boxes().size(), 1u);
    EXPECT_EQ(boxes_->Boxes()[0].Caption, "VXFarsend");
    EXPECT_EQ(boxes_->Boxes()[0].Flags, vcl::MB_ICONSTOP);
}

TEST_F(ShellTest, TheVersionBoxReadsTheVersionAgainEachTimeItIsShown) {
    WriteParameters("L");
    WriteSettings("[STARTUP]\r\nVersion=1.0.0\r\n");
    const auto form = MakeWindow();
    ASSERT_TRUE(form);
    // The box is given the window's version; the captions are checked before any click.
    TAboutBox about(form->AppVersion);
    form->AboutBox = &about;
    EXPECT_EQ(about.Caption(), "Version Information");
    EXPECT_EQ(about.ProductName.Caption(), "Product Name : ");
    EXPECT_EQ(about.LProductName.Caption(), "VXFarsend");
    EXPECT_EQ(about.Version.Caption(), "Version         :");
    EXPECT_EQ(about.OKButton.Caption(), "OK");
    EXPECT_EQ(about.LVersion.Caption(), "1.0.0");

    // The version changes after the window was built, so the next click must read the file again.
    WriteSettings("[STARTUP]\r\nVersion=1.0.1\r\n");
    form->VersionA1.Click();
    EXPECT_EQ(about.LVersion.Caption(), "1.0.1");
    // With no version in the settings the box falls back to "X.X.X".
    WriteSettings("");
    form->VersionA1.Click();
    EXPECT_EQ(about.LVersion.Caption(), "X.X.X");
}

} // namespace
