#include "tests/support/child_process.h"
#include "updater/shell/tests/shell_fixture.h"

#include <cstdlib>

using shelltest::ShellTest;

namespace {

// A run against a loopback port where nothing listens: the worker starts, fails to connect and
// ends, and the ARP command is a fake that does nothing.
class RunLifecycleTest : public ShellTest {
protected:
    RunLifecycleTest() : old_path_(std::getenv("PATH")) {
        std::filesystem::create_directory(dir / "bin");
        vxtest::WriteFile(dir / "bin" / "ip", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(dir / "bin" / "ip", std::filesystem::perms::owner_all);
        setenv("PATH", ((dir / "bin").string() + ":" + old_path_).c_str(), 1);
        WriteParameters("L\r\n");
        form = MakeWindow();
        form->IPHost.SetText("127.0.0.1");
        form->FtpPort = vxtest::FreeTcpPort();
    }
    ~RunLifecycleTest() override { setenv("PATH", old_path_.c_str(), 1); }

    void SpinUntilRunEnded() {
        while (form->RunInProgress())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::string old_path_;
    std::unique_ptr<TVXFarsend> form;
};

TEST_F(RunLifecycleTest, ClosingDuringARunWaitsForTheWorkerToEnd) {
    form->Show();
    form->UPDATEClick();
    ASSERT_TRUE(form->RunInProgress());
    EXPECT_FALSE(form->UPDATE.Enabled());
    EXPECT_FALSE(form->EXIT.Enabled());
    EXPECT_FALSE(form->CheckBox1.Enabled());

    form->Close();
    EXPECT_TRUE(form->Visible()) << "the worker still uses the window";
    SpinUntilRunEnded();
    EXPECT_FALSE(form->Visible()) << "closed once the worker ended";
}

TEST_F(RunLifecycleTest, ASecondPressDuringARunStartsNothing) {
    form->UPDATEClick();
    ASSERT_TRUE(form->RunInProgress());
    const std::string log = vxtest::ReadFile(dir / "VXFarsend.log");
    // The worker enables the buttons again on its ending paths while its thread still runs.
    form->UPDATE.SetEnabled(true);
    form->IPHost.KeyDown(vcl::VK_RETURN);
    form->UPDATE.Click();
    EXPECT_EQ(vxtest::ReadFile(dir / "VXFarsend.log").substr(0, log.size()), log) << "no new log";
    int ended = 0;
    auto connection = form->RunEnded.Connect([&] { ++ended; });
    SpinUntilRunEnded();
    EXPECT_EQ(ended, 1);
}

} // namespace

namespace {

TEST_F(ShellTest, TheTimersFirstTickClosesTheMainWindowAndEndsTheEventLoop) {
    WriteParameters("L\r\n");
    WriteSettings("[SETTING]\r\nCF_USB_Warning=OFF\r\n");
    auto* form = vcl::Application.CreateForm<TVXFarsend>();
    form->Timer.SetEnabled(true);
    EXPECT_EQ(vcl::Application.Run(), 0);
    EXPECT_FALSE(form->Visible());
    vcl::Application.DestroyForms();
    EXPECT_TRUE(boxes->Boxes().empty());
}

} // namespace
