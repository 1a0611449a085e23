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
        std::filesystem::create_directory(dir_ / "bin");
        vxtest::WriteFile(dir_ / "bin" / "ip", "#!/bin/sh\nexit 0\n");
        std::filesystem::permissions(dir_ / "bin" / "ip", std::filesystem::perms::owner_all);
        setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
        WriteParameters("L\r\n");
        form_ = MakeWindow();
        form_->IPHost.SetText("127.0.0.1");
        form_->FtpPort = vxtest::FreeTcpPort();
    }
    ~RunLifecycleTest() override { setenv("PATH", old_path_.c_str(), 1); }

    void SpinUntilRunEnded() {
        while (form_->RunInProgress())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    std::string old_path_;
    std::unique_ptr<TVXFarsend> form_;
};

TEST_F(RunLifecycleTest, ClosingDuringARunWaitsForTheWorkerToEnd) {
    form_->Show();
    form_->UPDATEClick();
    ASSERT_TRUE(form_->RunInProgress());
    EXPECT_FALSE(form_->UPDATE.Enabled());
    EXPECT_FALSE(form_->EXIT.Enabled());
    EXPECT_FALSE(form_->CheckBox1.Enabled());

    form_->Close();
    EXPECT_TRUE(form_->Visible()) << "the worker still uses the window";
    SpinUntilRunEnded();
    EXPECT_FALSE(form_->Visible()) << "closed once the worker ended";
}

TEST_F(RunLifecycleTest, ASecondPressDuringARunStartsNothing) {
    form_->UPDATEClick();
    ASSERT_TRUE(form_->RunInProgress());
    const std::string log = vxtest::ReadFile(dir_ / "VXFarsend.log");
    // The worker enables the buttons again on its ending paths while its thread still runs.
    form_->UPDATE.SetEnabled(true);
    form_->IPHost.KeyDown(vcl::VK_RETURN);
    form_->UPDATE.Click();
    EXPECT_EQ(vxtest::ReadFile(dir_ / "VXFarsend.log").substr(0, log.size()), log) << "no new log";
    int ended = 0;
    auto connection = form_->RunEnded.Connect([&] { ++ended; });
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
    EXPECT_TRUE(boxes_->Boxes().empty());
}

} // namespace
