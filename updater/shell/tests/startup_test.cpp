/*
 * Tests what the program reads at startup: the parameter file's letters, the address box filled
 * from the settings, the update files' version and title, the window built from the settings, user
 * mode, and the boxes shown when the window is shown. Most tests run a table of cases through one
 * reader and name each case in their failure messages. The window tests build TVXFarsend through
 * ShellTest, whose fake firewall and recorded boxes let them check what was shown.
 */
#include "updater/shell/address_box.h"
#include "updater/shell/cpu_file_version.h"
#include "updater/shell/parameter_file.h"
#include "updater/shell/tests/shell_fixture.h"

using namespace vxfarsend;

using shelltest::ShellTest;

namespace {

TEST_F(ShellTest, ParameterFileLetters) {
    // Case rules from the table: an L on a line keeps the log, D alone requests the default
    // setting, and an empty line or a line with neither letter stops the reading. A long line is
    // read in 127-byte pieces, so 127 Ds then "xL" set both flags, while 127 Ds then "xx" stop
    // before the next line's L.
    const struct {
        const char* name;
        std::string content;
        bool delete_log, default_setting;
    } cases[] = {
        {"empty file", "", true, false},
        {"L keeps the log", "L\r\n", false, false},
        {"D requests the default setting", "D\r\n", true, true},
        {"a line with both counts as L", "DL\r\n", false, false},
        {"both on separate lines", "D\nL\n", false, true},
        {"an empty first line ends the reading", "\r\nL\r\nD\r\n", true, false},
        {"a line with neither ends the reading", "x\nD\n", true, false},
        {"lower case letters do not count", "l\nd\n", true, false},
        {"no line end", "D", true, true},
        {"a long line is read 127 bytes at a time", std::string(127, 'D') + "xL\n", false, true},
        {"the rest of a long line without a letter ends the reading", std::string(127, 'D') + "xx\nL\n", true,
         true},
        {"binary bytes and zero bytes",
         std::string("\x00\xff"
                     "D\x00\n",
                     5) +
             "L",
         false, true},
    };
    // Every case overwrites the same file and reads it anew; flags never carry over between cases.
    for (const auto& c : cases) {
        WriteParameters(c.content);
        const auto flags = ReadParameterFile("VXFarsend.prm");
        // A file that exists always yields flags, even when it is empty; the missing file below
        // yields none.
        ASSERT_TRUE(flags) << c.name;
        EXPECT_EQ(flags->DeleteLogOnSuccess, c.delete_log) << c.name;
        EXPECT_EQ(flags->DefaultSettingRequested, c.default_setting) << c.name;
    }
    // The relative name is looked up in the current folder, which is the scratch folder.
    EXPECT_FALSE(ReadParameterFile("missing.prm"));
}

TEST_F(ShellTest, AddressBoxRules) {
    // The text is IP1, or else IPDefault's value even when that is "None". The items are the IP
    // slots without "None", followed by IPDefault unless it is already listed. With no settings
    // the default appears in all five slots.
    const struct {
        const char* name;
        std::string settings;
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {"no settings file: the default five times",
         "",
         "192.168.20.2",
         {"192.168.20.2", "192.168.20.2", "192.168.20.2", "192.168.20.2", "192.168.20.2"}},
        {"all slots empty: the default address once",
         "[STARTUP]\nIP1=None\nIP2=None\nIP3=None\nIP4=None\nIP5=None\nIPDefault=192.168.20.2\n",
         "192.168.20.2",
         {"192.168.20.2"}},
        {"recent addresses, default appended",
         "[STARTUP]\nIP1=10.0.0.1\nIP2=10.0.0.2\nIP3=None\nIP4=10.0.0.4\nIP5=None\nIPDefault=10.0.0.9\n",
         "10.0.0.1",
         {"10.0.0.1", "10.0.0.2", "10.0.0.4", "10.0.0.9"}},
        {"default already listed",
         "[STARTUP]\nIP1=10.0.0.1\nIP2=None\nIP3=None\nIP4=None\nIP5=None\nIPDefault=10.0.0.1\n",
         "10.0.0.1",
         {"10.0.0.1"}},
        {"no default and no first address: the text is the default key's None",
         "[STARTUP]\nIP1=None\nIP2=10.0.0.2\nIP3=None\nIP4=None\nIP5=None\nIPDefault=None\n",
         "None",
         {"10.0.0.2"}},
    };
    // A fresh combo box for each case, so no items carry over from the case before.
    for (const auto& c : cases) {
        WriteSettings(c.settings);
        vcl::TComboBox box("IPHost");
        // The first case writes an empty settings file, which behaves as no file.
        FillAddressBox(vcl::TIniFile((dir_ / "VXFarsend.ini").string()), box);
        EXPECT_EQ(box.Text(), c.text) << c.name;
        EXPECT_EQ(box.Items(), c.items) << c.name;
    }
}

// Builds a cpu file with 21 filler bytes, the version bytes from offset 21, and 'z' padding up to
// at least 64 bytes; "191." gives 25 bytes and then 39 'z'.
std::string CpuFile(std::string version_bytes) {
    std::string bytes(21, 'h');
    bytes += version_bytes;
    // The padding only grows the file; a longer file keeps its size.
    bytes.resize(std::max<std::size_t>(bytes.size(), 64), 'z');
    return bytes;
}

TEST_F(ShellTest, VersionAndTitleRule) {
    // The version is the bytes from offset 21 up to a full stop, a zero byte or offset 35, so
    // "12345678901234567890" gives its first 14 digits. The title joins the digits with dots; 200
    // with MCS14.cst gains " SP1" while 2001 does not. Without version bytes the suffix is "
    // [Update VX-Files]" and the version "None".
    const struct {
        const char* name;
        std::string cpu_file; // empty: no "*.cpu"
        bool mcs14;
        std::string suffix, version;
    } cases[] = {
        {"no cpu file", "", false, " [Update VX-Files]", "None"},
        {"1.9.1", CpuFile("191."), false, " [Update to ver1.9.1]", "191"},
        {"2.0.0 without MCS14.cst", CpuFile("200."), false, " [Update to ver2.0.0]", "200"},
        {"2.0.0 with MCS14.cst", CpuFile("200."), true, " [Update to ver2.0.0 SP1]", "200"},
        {"2.0.0.1 with MCS14.cst", CpuFile("2001."), true, " [Update to ver2.0.0.1]", "2001"},
        {"no full stop: the bytes up to byte 35", CpuFile("12345678901234567890"), false,
         " [Update to ver1.2.3.4.5.6.7.8.9.0.1.2.3.4]", "12345678901234"},
        {"a zero byte ends the version",
         CpuFile(std::string("4\0"
                             "10.",
                             4)),
         false, " [Update to ver4]", "4"},
        {"a zero byte first: no version",
         CpuFile(std::string("\0"
                             "410.",
                             5)),
         false, " [Update VX-Files]", "None"},
        {"shorter than 35 bytes", std::string(21, 'h') + "31", false, " [Update to ver3.1]", "31"},
        {"no version bytes at all", std::string(20, 'h'), false, " [Update VX-Files]", "None"},
    };
    // The folder is recreated for each case, so no file from an earlier case remains.
    for (const auto& c : cases) {
        std::filesystem::remove_all(dir_ / "UPDATEFILES");
        std::filesystem::create_directory(dir_ / "UPDATEFILES");
        // The upper-case extension is still found, so the cpu file is matched regardless of letter
        // case.
        if (!c.cpu_file.empty())
            vxtest::WriteFile(dir_ / "UPDATEFILES" / "VXT4.CPU", c.cpu_file);
        if (c.mcs14)
            vxtest::WriteFile(dir_ / "UPDATEFILES" / "MCS14.cst", "");
        const auto title = ReadUpdateFilesTitle((dir_ / "UPDATEFILES").string());
        EXPECT_EQ(title.suffix, c.suffix) << c.name;
        EXPECT_EQ(title.version, c.version) << c.name;
    }
}

TEST_F(ShellTest, TheFirstCpuFileByNameCountsAndAnUnreadableOneIsNoVersion) {
    std::filesystem::create_directory(dir_ / "UPDATEFILES");
    // Written before A.cpu, yet A.cpu sorts first by name and its 191 is taken.
    vxtest::WriteFile(dir_ / "UPDATEFILES" / "b.cpu", CpuFile("222."));
    vxtest::WriteFile(dir_ / "UPDATEFILES" / "A.cpu", CpuFile("191."));
    EXPECT_EQ(ReadUpdateFilesTitle((dir_ / "UPDATEFILES").string()).version, "191");

    std::filesystem::remove(dir_ / "UPDATEFILES" / "A.cpu");
    // A folder named A.cpu still sorts first, and because it cannot be read the version is "None";
    // the reader does not fall back to b.cpu.
    std::filesystem::create_directory(dir_ / "UPDATEFILES" / "A.cpu");
    EXPECT_EQ(ReadUpdateFilesTitle((dir_ / "UPDATEFILES").string()).version, "None");
}

TEST_F(ShellTest, ConstructionReadsSettingsAndShowsTheTitle) {
    WriteParameters("D\r\n");
    // Lower-case "on" and "off" do not count; only the exact upper-case words switch a flag.
    WriteSettings("[STARTUP]\r\nVersion=3.1.0\r\n[SETTING]\r\nAutoOffFireWall=on\r\nRebootWarning=off\r\n"
                  "BKUPLOG=OFF\r\nUSER=Administrator\r\n");
    std::filesystem::create_directory(dir_ / "UPDATEFILES");
    vxtest::WriteFile(dir_ / "UPDATEFILES" / "VXT4.cpu", CpuFile("191."));
    const auto form = MakeWindow();
    ASSERT_TRUE(form);
    // The caption is "VX UPDATE " followed by the suffix, which begins with its own space, hence
    // the two spaces.
    EXPECT_EQ(form->Label1.Caption(), "VX UPDATE  [Update to ver1.9.1]");
    EXPECT_EQ(form->UpdateFilesVersion, "191");
    EXPECT_EQ(form->AppVersion, "3.1.0");
    EXPECT_FALSE(form->AutoOffFireWall) << "only \"ON\" switches on";
    EXPECT_TRUE(form->RebootWarning) << "only \"OFF\" switches off";
    EXPECT_FALSE(form->BKUPLOG);
    EXPECT_TRUE(form->VersionView_AfterExecution);
    // Comes from the D in the parameter file.
    EXPECT_TRUE(form->DefaultSettingRequested);
    EXPECT_TRUE(form->CheckBox1.Checked());
    EXPECT_TRUE(form->CheckBox1.Enabled());
    EXPECT_FALSE(form->KOBDS.Enabled());
    EXPECT_TRUE(form->RunCompleted);
    // The start folder is the current folder at construction, the scratch folder.
    EXPECT_EQ(form->StartDirectory, dir_.Path().string());
    EXPECT_EQ(form->UpdateFolderPath, (dir_ / "UPDATEFILES").string());
    EXPECT_EQ(form->OsDescription, "0");
    // The fake firewall reports itself as not present, so the window is not firewall-capable.
    EXPECT_FALSE(form->FirewallCapable);
    EXPECT_EQ(form->UserMode, "Administrator");
    EXPECT_TRUE(form->SFButton.Visible());
    EXPECT_TRUE(form->SettingMenu.Visible());
    EXPECT_TRUE(form->SettingRW.Checked());
    EXPECT_FALSE(form->SettingBL.Checked());
    EXPECT_FALSE(form->SettingFW.Checked());
    EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(ShellTest, UserModeHidesTheSettingMenuAndTheSearchButton) {
    WriteParameters("L\r\n");
    // Any value other than exact "Administrator" gives USER mode, including other letter cases and
    // an empty value.
    for (const char* user : {"USER", "administrator", "ADMINISTRATOR", ""}) {
        // DefaultSetCheckBoxEnabled=OFF disables the default-setting check box.
        WriteSettings(std::string("[SETTING]\r\nUSER=") + user + "\r\nDefaultSetCheckBoxEnabled=OFF\r\n");
        const auto form = MakeWindow();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->UserMode, "USER") << user;
        EXPECT_FALSE(form->SettingMenu.Visible()) << user;
        EXPECT_FALSE(form->SFButton.Visible()) << user;
        EXPECT_FALSE(form->CheckBox1.Enabled()) << user;
        EXPECT_FALSE(form->SettingRW.Checked()) << "no check marks in USER mode";
    }
}

TEST_F(ShellTest, AMissingParameterFileEndsTheProgramWithCode1AfterItsBox) {
    // No parameter file was written, so construction shows its stop box and ends through the exit
    // handler with code 1; MakeWindow then returns null.
    EXPECT_FALSE(MakeWindow());
    EXPECT_EQ(exitCode_, 1u);
    EXPECT_EQ(boxes_->Boxes(), (std::vector<vcl::MessageBoxRequest>{
                                   {"The \"prm\" file doesn't open it.", "error", vcl::MB_ICONSTOP}}));
}

TEST_F(ShellTest, ShowingTheWindowWarnsOfCablesAndOfAFirewallThatIsOn) {
    WriteParameters("L\r\n");
    const auto form = MakeWindow();
    ASSERT_TRUE(form);
    // The firewall is on, but the window is not capable yet, so only the cable warning may appear.
    fakeFirewall_->profile->enabled = true;
    form->Show();
    ASSERT_EQ(boxes_->Boxes().size(), 1u) << "not capable: no firewall warning";
    EXPECT_EQ(boxes_->Boxes()[0],
              (vcl::MessageBoxRequest{
                  "Please remove all cable and device that connected with VX-T4. \n\n"
                  "\"CompactFlash\", \n\"USB Device Cable\", \n\"USB Memory\", \n\"RE-Vedozezi\"",
                  "WARNING", vcl::MB_ICONWARNING}));

    boxes_->Clear();
    // Written after construction; Show reads the cable switch again and skips the cable box.
    WriteSettings("[SETTING]\r\nCF_USB_Warning=OFF\r\nAutoOffFireWall=ON\r\n");
    // Now capable with the firewall still on: the firewall warning appears even though
    // AutoOffFireWall is ON.
    form->FirewallCapable = true;
    form->Show();
    EXPECT_EQ(boxes_->Boxes(),
              (std::vector<vcl::MessageBoxRequest>{
                  {"Please turn off the setting when you have turned on the setting of "
                   "\"Windows FireWall\".\n\n\n\nFor more details are described to \"help\". ",
                   "WARNING", vcl::MB_ICONWARNING}}))
        << "the cable switch is read again; the firewall warning does not depend on AutoOffFireWall";
    EXPECT_FALSE(form->CF_USB_Warning);
}

TEST_F(ShellTest, TheComponentsCarryTheirDesignTexts) {
    WriteParameters("L");
    const auto form = MakeWindow();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), "VXFarsend");
    EXPECT_EQ(form->Label2.Caption(), "Caution: Don't turn off the power or ");
    EXPECT_EQ(form->Label3.Caption(), "pull out the cable while executing !!");
    EXPECT_EQ(form->Label2.FontColor(), vcl::clRed);
    EXPECT_EQ(form->VAE.Caption(), "Version After   Execution");
    EXPECT_FALSE(form->VAE.Visible());
    EXPECT_FALSE(form->KOADS.Visible());
    EXPECT_EQ(form->LD4.Hint(), "Web0 Update");
    EXPECT_EQ(form->LD13.Caption(), "13");
    EXPECT_EQ(form->LD13.FontColor(), vcl::clGray);
    // Before any run the progress bar holds a maximum of 1; a run adds to it.
    EXPECT_EQ(form->ProgressBar.Max(), 1);
    EXPECT_EQ(form->ProgressBar.Step(), 5);
    EXPECT_EQ(form->WindowsFireWallHelp.Caption(), "Windows FireWall (WinXP,Vista)(&Z)");
    EXPECT_EQ(form->SettingBL.Caption(), "Buck Up LOG");
    EXPECT_FALSE(form->Timer.Enabled());
    EXPECT_EQ(form->Timer.Interval(), 100);
}

} // namespace
