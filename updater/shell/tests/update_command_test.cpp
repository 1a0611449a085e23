/*
 * Tests what pressing Update does before the transfer and around it: refusing the run when the
 * firewall is on, when the log cannot be created or when the ARP clear command cannot start,
 * switching the firewall off and back, logging firewall problems, passing the address to the ARP
 * command, and the exit and help commands. UpdateCommandTest builds a window from a given
 * parameter file and drops the boxes its construction showed. ScopedPath replaces PATH so a test
 * decides which external programs can be found.
 */
#include "updater/shell/host_network.h"
#include "updater/shell/tests/shell_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace vxfarsend;

using shelltest::ShellTest;

namespace {

// Points PATH at a folder of the test's own for as long as it lives.
class ScopedPath {
public:
    // An unset PATH is saved as an empty string and is restored as an empty PATH.
    explicit ScopedPath(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

class UpdateCommandTest : public ShellTest {
protected:
    // Boxes from construction are cleared, so each test sees only the boxes its own actions
    // caused.
    std::unique_ptr<TVXFarsend> Window(const std::string& parameters) {
        WriteParameters(parameters);
        auto form = MakeWindow();
        boxes_->Clear();
        return form;
    }

    // The state every refused run must leave the window in.
    static void ExpectIdle(const TVXFarsend& form) {
        EXPECT_TRUE(form.UPDATE.Enabled());
        EXPECT_TRUE(form.EXIT.Enabled());
        EXPECT_FALSE(form.CheckBox1.Enabled()) << "the check box stays disabled after a refusal";
        EXPECT_FALSE(form.RunInProgress());
    }

    // The box expected each time the firewall refuses a run.
    const vcl::MessageBoxRequest firewall_box{kFirewallWarning, "WARNING", vcl::MB_ICONWARNING};
};

TEST_F(UpdateCommandTest, AFirewallThatIsOnRefusesTheRunFromTheButtonAndFromEnter) {
    const auto form = Window("D\r\n");
    form->FirewallCapable = true;
    fakeFirewall_->profile->enabled = true;
    form->VAE.SetVisible(true);
    form->LD4.SetHint("changed by a run");

    form->UPDATE.Click();
    // The progress maximum, reboot wait, hints and VAE are set before the firewall check refuses,
    // so they show the run's preparation although it never starts.
    EXPECT_EQ(form->ProgressBar.Max(), 36) << "1, 30 for the default setting, 5 for deleting the log";
    EXPECT_EQ(form->ProgressBar.Position(), 0);
    EXPECT_TRUE(form->DefaultSettingRequested);
    EXPECT_EQ(form->RebootWait, 100);
    EXPECT_FALSE(form->VAE.Visible());
    EXPECT_EQ(form->LD4.Hint(), "WEB0 Update");
    EXPECT_EQ(form->LD13.Hint(), "Font Update");
    EXPECT_EQ(boxes_->Boxes(), std::vector<vcl::MessageBoxRequest>{firewall_box});
    EXPECT_FALSE(std::filesystem::exists(dir_ / "VXFarsend.log")) << "a refused run starts no log";
    ExpectIdle(*form);

    boxes_->Clear();
    // Enter in the address box takes the same path as the button and is refused the same way.
    form->IPHost.KeyDown(vcl::VK_RETURN);
    EXPECT_EQ(boxes_->Boxes(), std::vector<vcl::MessageBoxRequest>{firewall_box});
    ExpectIdle(*form);
    EXPECT_TRUE(fakeFirewall_->profile->enabled) << "a refused run changes nothing";
}

TEST_F(UpdateCommandTest, OtherKeysAndADisabledButtonStartNothing) {
    const auto form = Window("L\r\n");
    // Neither a key other than Enter nor a disabled button starts a run, so no box and no log
    // appear.
    form->IPHost.KeyDown('A');
    form->UPDATE.SetEnabled(false);
    form->UPDATEClick();
    form->IPHost.KeyDown(vcl::VK_RETURN);
    EXPECT_TRUE(boxes_->Boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "VXFarsend.log"));
    EXPECT_FALSE(form->RunInProgress());
}

TEST_F(UpdateCommandTest, ALogThatCannotBeCreatedRefusesTheRunAndRestoresTheFirewall) {
    const auto form = Window("L\r\n");
    EXPECT_EQ(form->ProgressBar.Max(), 1);
    form->FirewallCapable = true;
    form->AutoOffFireWall = true;
    fakeFirewall_->profile->enabled = true;
    // A folder at the log's path makes creating the log fail.
    std::filesystem::create_directory(dir_ / "VXFarsend.log");

    // Order here: the firewall is switched off first, the log then fails, and the firewall is
    // switched on again.
    form->UPDATEClick();
    EXPECT_EQ(form->ProgressBar.Max(), 1) << "the log is kept: nothing added";
    EXPECT_EQ(boxes_->Boxes(), (std::vector<vcl::MessageBoxRequest>{
                                   {"Logfile : The file doesn't open it.", "error", vcl::MB_ICONSTOP}}));
    EXPECT_TRUE(fakeFirewall_->profile->enabled)
        << "switched off for a run that did not start: switched on again";
    EXPECT_FALSE(form->FirewallSwitchedOff);
    ExpectIdle(*form);
}

TEST_F(UpdateCommandTest, AnArpCommandThatCannotStartRefusesTheRunAfterTheLogStarted) {
    const auto form = Window("L\r\n");
    // PATH points at a folder that does not exist, so the ARP command cannot be found; the log has
    // already been written by then.
    ScopedPath no_programs((dir_ / "empty").string());
    form->UPDATEClick();
    EXPECT_EQ(form->StatusBar.SimpleText(), "ARP cache clear ...");
    EXPECT_EQ(boxes_->Boxes(), (std::vector<vcl::MessageBoxRequest>{
                                   {"ARP cache clear : failed.", "error", vcl::MB_ICONSTOP}}));
    ExpectIdle(*form);

    const std::string log = vxtest::ReadFile(dir_ / "VXFarsend.log");
    const std::string head = "***********Arvesta VX-Series Farsend**********\r\n\r\n\r\n\r\n\r\n"
                             "Time when application was executed : ";
    ASSERT_EQ(log.compare(0, head.size(), head), 0) << log;
    EXPECT_EQ(log.substr(log.size() - 6), "\r\n\r\n\r\n") << "the time line, then two empty lines";
    // Eight line ends: the title line, four empty lines, the time line and two more empty lines.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 8);
}

TEST_F(UpdateCommandTest, TheAddressReachesTheArpCommandAsOneArgumentAndRunsNothingElse) {
    const auto bin = dir_ / "bin";
    std::filesystem::create_directory(bin);
    const auto record = dir_ / "arguments";
    // The fake ip writes each argument followed by '|' into a .part file and then renames it, so
    // the poll below never reads a half-written record.
    vxtest::WriteFile(bin / "ip", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > '" +
                                      record.string() + ".part' && mv '" + record.string() + ".part' '" +
                                      record.string() + "'\n");
    std::filesystem::permissions(bin / "ip", std::filesystem::perms::owner_all);
    // The fake ip is found before any real one.
    ScopedPath only_fakes(bin.string() + ":/usr/bin:/bin");

    // The address is full of shell syntax; if any part of it were run by a shell, one of the files
    // checked below would appear.
    const std::string address = "192.168.20.2 ; touch pwned && $(touch pwned2) `touch pwned3` | x > y";
    ASSERT_TRUE(StartArpClear(address));
    // StartArpClear does not wait for the command, so the record is polled for up to 500 × 10 ms,
    // five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The whole address arrives as one argument after "neigh flush to".
    EXPECT_EQ(vxtest::ReadFile(record), "neigh|flush|to|" + address + "|");
    for (const char* file : {"pwned", "pwned2", "pwned3", "y"})
        EXPECT_FALSE(std::filesystem::exists(dir_ / file)) << file;
}

TEST_F(UpdateCommandTest, FirewallSwitchOffAndRestoreFollowTheSettings) {
    const auto form = Window("L\r\n");
    // Only a capable window with AutoOffFireWall set switches a firewall that is on; a capable
    // window without it refuses a firewall that is on, and every other combination proceeds
    // unchanged.
    const struct {
        const char* name;
        bool capable, auto_off, on_before;
        bool proceeds, switched_off, on_during;
    } cases[] = {
        {"not capable: untouched even when on", false, true, true, true, false, true},
        {"auto off, on: switched off", true, true, true, true, true, false},
        {"auto off, already off: nothing switched", true, true, false, true, false, false},
        {"no auto off, off: proceeds", true, false, false, true, false, false},
        {"no auto off, on: refused", true, false, true, false, false, true},
    };
    // The same window serves every case; the restore at the end of each case returns the firewall
    // to on_before, so the next case starts from its own setting.
    for (const auto& c : cases) {
        form->FirewallCapable = c.capable;
        form->AutoOffFireWall = c.auto_off;
        fakeFirewall_->profile->enabled = c.on_before;
        EXPECT_EQ(PrepareFirewallForRun(*form), c.proceeds) << c.name;
        EXPECT_EQ(form->FirewallSwitchedOff, c.switched_off) << c.name;
        EXPECT_EQ(fakeFirewall_->profile->enabled, c.on_during) << c.name;
        RestoreFirewallAfterRun(*form);
        EXPECT_EQ(fakeFirewall_->profile->enabled, c.on_before) << c.name << ": after the run";
    }
}

TEST_F(UpdateCommandTest, AFirewallThatCannotBeReadOrChangedLetsTheRunGoOnAndTheLogSaysWhy) {
    const auto form = Window("L\r\n");
    form->FirewallCapable = true;
    form->IPHost.SetText("192.0.2.10");
    fakeFirewall_->profile->enabled = true;
    // LastProblem returns this text only after a call that failed.
    fakeFirewall_->profile->problem = "nft insert rule: Operation not permitted (nft needs CAP_NET_ADMIN)";
    const struct {
        const char* name;
        bool auto_off, read_fails, write_fails;
    } cases[] = {
        {"switch-off refused", true, false, true},
        {"unreadable, auto off", true, true, false},
        {"unreadable, no auto off", false, true, false},
    };
    for (const auto& c : cases) {
        // The log is emptied for each case, so only that case's line is compared.
        vxtest::WriteFile(form->LogPath(), "");
        form->AutoOffFireWall = c.auto_off;
        fakeFirewall_->profile->read_fails = c.read_fails;
        fakeFirewall_->profile->write_fails = c.write_fails;
        // A firewall that cannot be read or switched neither refuses the run nor shows a box, and
        // it stays as it was.
        EXPECT_TRUE(PrepareFirewallForRun(*form)) << c.name;
        EXPECT_FALSE(form->FirewallSwitchedOff) << c.name;
        EXPECT_TRUE(fakeFirewall_->profile->enabled) << c.name;
        // The profile is requested for the address in the address box.
        EXPECT_EQ(fakeFirewall_->lastAddress, "192.0.2.10") << c.name << ": the profile is for the device";
        EXPECT_TRUE(boxes_->Boxes().empty()) << c.name << ": no box";
        // Writes "Host firewall : ", the profile's problem and CRLF to the log.
        LogFirewallProblem(*form);
        EXPECT_EQ(vxtest::ReadFile(form->LogPath()),
                  "Host firewall : " + fakeFirewall_->profile->problem + "\r\n")
            << c.name;
    }
}

TEST_F(UpdateCommandTest, ExitAndCloseEndTheApplicationAndTheFirewallHelpReportsAMissingBrowser) {
    const auto form = Window("L\r\n");
    // No browser can be found on PATH.
    ScopedPath no_programs((dir_ / "empty").string());
    std::filesystem::create_directories(dir_ / "HELP");
    // The help file exists, so the reported error can only come from starting the browser.
    vxtest::WriteFile(dir_ / "HELP" / "HelpE.htm", "<html></html>");
    form->WindowsFireWallHelp.Click();
    EXPECT_EQ(form->StatusBar.SimpleText(), "Open \"Help File\"");
    EXPECT_EQ(boxes_->Boxes(), (std::vector<vcl::MessageBoxRequest>{{"Browser Error\x81\x46"
                                                                     "Cannot Open Web Browser",
                                                                     "Error", vcl::MB_ICONSTOP}}));
    form->Show();
    // After Show, EXIT leaves the window hidden.
    form->EXIT.Click();
    EXPECT_FALSE(form->Visible());
}

} // namespace
