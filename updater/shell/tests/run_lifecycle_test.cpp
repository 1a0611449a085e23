/*
 * Tests the main window's run lifecycle: closing during a run, a second start during a run, the
 * startup timer and the fatal end path. RunLifecycleTest puts a no-op ip script first on PATH and
 * aims the window at a free loopback port. The worker therefore starts, fails to connect and ends
 * without touching the network setup, and the destructor puts PATH back. The ShellTest tests use
 * that fixture's file writers, its recorded exit code and its recorded boxes.
 */
#include "tests/support/child_process.h"
#include "updater/shell/program.h"
#include "updater/shell/tests/shell_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <functional>

using shelltest::ShellTest;

namespace {

// A run against a loopback port where nothing listens: the worker starts, fails to connect and
// ends, and the ARP command is a fake that does nothing.
class RunLifecycleTest : public ShellTest {
protected:
    // PATH is read before the constructor changes it, so the destructor can restore it.
    RunLifecycleTest() : oldPath_(std::getenv("PATH")) {
        std::filesystem::create_directory(dir_ / "bin");
        vxtest::WriteFile(dir_ / "bin" / "ip", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(dir_ / "bin" / "ip", std::filesystem::perms::owner_all);
        // The scratch bin folder comes first, so any ip the program runs is the script that exits
        // 0.
        setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath_).c_str(), 1);
        WriteParameters("L\r\n");
        form_ = MakeWindow();
        form_->IPHost.SetText("127.0.0.1");
        // A port just found free, so the connection attempt is refused and the run ends quickly.
        form_->FtpPort = vxtest::FreeTcpPort();
    }
    ~RunLifecycleTest() override { setenv("PATH", oldPath_.c_str(), 1); }

    // Events run in 10 ms slices so the worker's queued calls into the window get handled until
    // the run reports its end.
    void SpinUntilRunEnded() {
        while (form_->RunInProgress())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::string oldPath_;
    std::unique_ptr<TVXFarsend> form_;
};

TEST_F(RunLifecycleTest, ClosingDuringARunWaitsForTheWorkerToEnd) {
    form_->Show();
    form_->UPDATEClick();
    ASSERT_TRUE(form_->RunInProgress());
    EXPECT_FALSE(form_->UPDATE.Enabled());
    EXPECT_FALSE(form_->EXIT.Enabled());
    EXPECT_FALSE(form_->CheckBox1.Enabled());

    // A close request during a run is held back; the window closes only once the worker has ended.
    form_->Close();
    EXPECT_TRUE(form_->Visible()) << "the worker still uses the window";
    SpinUntilRunEnded();
    EXPECT_FALSE(form_->Visible()) << "closed once the worker ended";
}

TEST_F(RunLifecycleTest, ASecondPressDuringARunStartsNothing) {
    form_->UPDATEClick();
    ASSERT_TRUE(form_->RunInProgress());
    // The log as it stands after the first press, compared below to see whether a second run
    // began.
    const std::string log = vxtest::ReadFile(dir_ / "VXFarsend.log");
    // The worker enables the buttons again on its ending paths while its thread still runs.
    form_->UPDATE.SetEnabled(true);
    // Both ways of starting a run are tried while the first one is still running.
    form_->IPHost.KeyDown(vcl::VK_RETURN);
    form_->UPDATE.Click();
    // The earlier log must still begin the file, so neither attempt started a new log.
    EXPECT_EQ(vxtest::ReadFile(dir_ / "VXFarsend.log").substr(0, log.size()), log) << "no new log";
    int ended = 0;
    auto connection = form_->RunEnded.Connect([&] { ++ended; });
    SpinUntilRunEnded();
    // Only the first run ends, and it ends once.
    EXPECT_EQ(ended, 1);
}

} // namespace

namespace {

TEST_F(ShellTest, TheTimersFirstTickClosesTheMainWindowAndEndsTheEventLoop) {
    WriteParameters("L\r\n");
    WriteSettings("[SETTING]\r\nCF_USB_Warning=OFF\r\n");
    // Created through the application so Run and DestroyForms handle it as the program's main
    // form.
    auto* form = vcl::Application.CreateForm<TVXFarsend>();
    form->Timer.SetEnabled(true);
    // The first tick closes the main window, which ends the loop with code 0 and no message box.
    EXPECT_EQ(vcl::Application.Run(), 0);
    EXPECT_FALSE(form->Visible());
    vcl::Application.DestroyForms();
    EXPECT_TRUE(boxes_->Boxes().empty());
}

// A front end that only hears the last word of a fatal path.
struct LastWordFrontEnd : vxfarsend::FrontEnd {
    // Called from Ending with the exit code; each test sets it.
    std::function<void(int)> ending;
    void Attach(TVXFarsend&, TAboutBox&, TFilesS&) override {}
    void Detach() override {}
    void Ending(int exit_code) override { ending(exit_code); }
};

// EndProcess(1) must call the front end's Ending after the firewall profile is released and the
// log is backed up, but before the exit code is recorded.
TEST_F(ShellTest, AFatalEndLetsGoOfTheFirewallBacksUpTheLogAndLetsTheFrontEndWriteBeforeTheExit) {
    WriteParameters("L");
    vxtest::WriteFile(dir_ / "VXFarsend.log", "failed run\r\n");
    LastWordFrontEnd front_end;
    TVXFarsend form(&front_end);
    form.RunCompleted = false;
    auto profile = std::make_shared<shelltest::FakeProfile>();
    // A weak pointer that expires once the window lets go of the profile.
    const std::weak_ptr<shelltest::FakeProfile> held = profile;
    form.FirewallProfile = std::move(profile);
    std::vector<std::string> seen;
    front_end.ending = [&](int exit_code) {
        seen.push_back("ending " + std::to_string(exit_code));
        if (held.expired())
            seen.push_back("firewall let go");
        if (std::filesystem::exists(dir_ / "VXFarsend.logbkup"))
            seen.push_back("log backed up");
        // exitCode_ still being zero inside Ending shows the call came before the exit.
        if (exitCode_)
            seen.push_back("already ended");
    };
    // RunCompleted is false, and the log already holds a failed run.
    form.EndProcess(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"ending 1", "firewall let go", "log backed up"}));
    EXPECT_EQ(exitCode_, 1u);
    form.RunCompleted = true;
}

} // namespace
