// The firmware with the device's restart, the whole run, and ICON's connection changes.
#include "tests/support/child_process.h"
#include "updater/shell/tests/runs/worker_run_fixture.h"
#include "updater/shell/vx_farsend.h"

#include <QJsonArray>
#include <cstdio>
#include <gmock/gmock.h>
#include <pthread.h>

namespace {

using testing::Contains;
using testing::ElementsAre;
using workertest::WorkerRun;

const std::string kUpgradeEnded = "The upgrade ended.\n\nPlease reactivate the VX-Series.";
const std::string kCpuWarning = "When CPU is renewed, VL-T4 reactivates. Please wait for a while.";

class FirmwareRestart : public WorkerRun {
protected:
    int Connections() const { return device_->State()["connections"].toObject()["accepted"].toInt(); }
    int CountdownTexts() const {
        return static_cast<int>(
            std::count_if(statusTexts_.begin(), statusTexts_.end(), [](const std::string& text) {
                return text.rfind("Now Updating. Please Wait ", 0) == 0;
            }));
    }
};

// A clean whole run with a short restart. The device restarts once and rejects nothing, and the
// window closes by its timer instead of an intercepted exit.
TEST_F(FirmwareRestart, WholeRunUpdatesEveryCategoryAndVerifiesTheNewFirmware) {
    StartDevice({.restartSeconds = 0.02});
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre(kCpuWarning, kUpgradeEnded));
    EXPECT_TRUE(closedByTimer_);
    for (const char* category : {"CPU", "FPGA", "RESIZE", "WEB0", "WEB1", "CURSOR", "ICON", "SDT", "GAMMA",
                                 "SCENE", "LOGO", "SIP", "FONT"})
        EXPECT_FALSE(Applied(category).empty()) << category;
    EXPECT_TRUE(device_->State()["rejected"].toArray().isEmpty());
    EXPECT_EQ(device_->State()["restarts"].toInt(), 1);
    // There is one countdown text per waited second. Without the camera-0200 fault the wait is 100
    // texts, against 160 with it in RestartWaitOf160SecondsStepsTheBar80Times.
    EXPECT_EQ(CountdownTexts(), 100);
    // This is a prefix test on the new firmware identity; the streamed text shows the actual value
    // when it fails.
    EXPECT_EQ(form_->KOADS.Text().rfind("VX-T4: 410.12.3.B41001", 0), 0u) << form_->KOADS.Text();
    EXPECT_TRUE(form_->KOADS.Visible() && form_->VAE.Visible() && form_->VAE_C.Visible());
    // 310 to 410: the flash data are converted once the new firmware runs.
    EXPECT_EQ(CommandCount("EXCM w_V410UP"), 2);
    EXPECT_EQ(Setting("SWITCH", "UPDATECOMP"), "TRUE");
    EXPECT_TRUE(LogHas("-----Delete NMFTP-----"));
    EXPECT_TRUE(LogHas("VXT4_B41001.cpu"));
}

// Only the CPU image is kept. The device comes back reporting another version, so the run ends
// with exit code 1 and the status line reads "Update Failed".
TEST_F(FirmwareRestart, DeviceBackWithAnotherVersionEndsTheProcess) {
    KeepUpdateFiles({"VXT4_B41001.cpu"});
    StartDevice({.faults = {"restart-other-version"}, .restartSeconds = 0.02});
    RunUpdate();
    EXPECT_EQ(ExitCode(), 1u);
    EXPECT_EQ(BoxTexts().back(), "CPU Update Failed! Please Retry This Application.");
    EXPECT_EQ(statusTexts_.back(), "Update Failed");
}

// Threads started without attributes get the process's default stack size; one larger than the
// address space makes every such start fail, as under exhausted resources.
class NoNewThreads {
public:
    // saved_ keeps the defaults in force before the swap, so the destructor can put them back.
    NoNewThreads() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    // The saved defaults are reinstated first; saved_ is destroyed only after that call has used
    // it.
    ~NoNewThreads() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }

private:
    pthread_attr_t saved_;
};

// The guard goes in only when the "Now CPU Updating..." status appears, so login and the steps
// before it start threads normally. Only the thread meant to send the apply command fails, so EXCM
// u_soft never reaches the device and no countdown starts.
TEST_F(FirmwareRestart, ApplyCommandThatCannotBeSentEndsTheProcessWithoutCountingDown) {
    KeepUpdateFiles({"VXT4_B41001.cpu"});
    StartDevice({.restartSeconds = 0.02});
    // A unique_ptr lets the status callback create the guard mid-run and the test drop it
    // afterwards.
    std::unique_ptr<NoNewThreads> noThreads;
    onStatus_ = [&](const std::string& text) {
        if (text == "Now CPU Updating...")
            noThreads = std::make_unique<NoNewThreads>();
    };
    RunUpdate();
    // The default thread attributes are restored before any assertion, so later threads in the
    // test or fixture can start again.
    noThreads.reset();
    EXPECT_EQ(ExitCode(), 1u);
    EXPECT_EQ(BoxTexts().back(), "DisConnect/Connect Failed");
    EXPECT_EQ(CountdownTexts(), 0);
    EXPECT_TRUE(form_->UPDATE.Enabled() && form_->EXIT.Enabled());
    const std::vector<std::string> log = LogLines();
    // The failure text is expected in the log, and the line right after it names the unsent
    // command and its file.
    const auto failed = std::find(log.begin(), log.end(), "DisConnect/Connect Failed!!");
    ASSERT_NE(failed, log.end());
    ASSERT_NE(failed + 1, log.end());
    EXPECT_EQ(*(failed + 1), "EXCM u_soft for VXT4_B41001.cpu: no thread could be started to send it");
    EXPECT_EQ(CommandCount("EXCM u_soft"), 0);
}

// A one-second restart outlasts the first login attempt. The status hook blocks the run until the
// device state no longer shows restarting, so the reconnection that follows finds the device back.
TEST_F(FirmwareRestart, NoLoginAfterTheRestartIsFollowedByAReconnection) {
    KeepUpdateFiles({"VXT4_B41001.cpu"});
    StartDevice({.restartSeconds = 1.0});
    // The first attempt finds the device away; hold the run until it is back.
    onStatus_ = [this](const std::string& text) {
        if (text.rfind("Update Failed : Please press", 0) == 0)
            device_->WaitForState([](const QJsonObject& state) { return !state["restarting"].toBool(); });
    };
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_THAT(BoxTexts(), ElementsAre(kCpuWarning, kUpgradeEnded));
    const std::vector<std::string> log = LogLines();
    // The reconnect lines are searched only from the "Internet Open" marker onward.
    const auto open = std::find(log.begin(), log.end(), "-----Internet Open-----");
    ASSERT_NE(open, log.end());
    EXPECT_NE(std::find(open, log.end(), "Try FTP reconnect!"), log.end());
    EXPECT_NE(std::find(open, log.end(), "FTP Reconnect OK!"), log.end());
}

// camera-0200 raises the wait to 160 s. The bar moves by 400 between the first countdown text and
// the first following "ARP cache clear", which is 80 steps of 5, one step per two waited seconds.
// RebootWait reads 0 after the run.
TEST_F(FirmwareRestart, RestartWaitOf160SecondsStepsTheBar80Times) {
    KeepUpdateFiles({"VXT4_B41001.cpu"});
    StartDevice({.faults = {"camera-0200"}, .restartSeconds = 0.02});
    int first = -1;
    int after = -1;
    onStatus_ = [&](const std::string& text) {
        if (text == "Now Updating. Please Wait 160 sec. Then this update program will be restarted.")
            first = form_->ProgressBar.Position();
        // Checking "after < 0" keeps the first ARP text after the countdown began; later ones are
        // ignored.
        if (text == "ARP cache clear ..." && first >= 0 && after < 0)
            after = form_->ProgressBar.Position();
    };
    RunUpdate();
    EXPECT_FALSE(ExitCode());
    EXPECT_EQ(CountdownTexts(), 160);
    EXPECT_EQ(after - first, 80 * 5);
    EXPECT_EQ(form_->RebootWait, 0);
}

// RebootWarning=OFF drops the CPU warning box, so only the closing box remains. The status just
// before the first countdown text must still be the transfer text.
TEST_F(FirmwareRestart, WithoutTheRebootWarningNoBoxAndTheTransferTextStays) {
    WriteProgramFiles("L", {"[SETTING]", "RebootWarning=OFF"});
    KeepUpdateFiles({"VXT4_B41001.cpu"});
    StartDevice({.restartSeconds = 0.02});
    RunUpdate();
    EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
    const auto countdown =
        std::find_if(statusTexts_.begin(), statusTexts_.end(), [](const std::string& text) {
            return text.rfind("Now Updating. Please Wait ", 0) == 0;
        });
    // This guard keeps the step back from the first element from leaving the vector.
    ASSERT_NE(countdown, statusTexts_.begin());
    EXPECT_EQ(*(countdown - 1), "Transmitting Of CData");
}

// 180 icons need 3 accepted connections and 181 need 4, so one extra connection is made before the
// 181st file. k_Ic is sent twice in both cases.
TEST_F(FirmwareRestart, IconReconnectsBeforeItsFile181Only) {
    struct Case {
        int files;
        int connections;
    };
    for (const Case& c : {Case{180, 3}, Case{181, 4}}) {
        SCOPED_TRACE(c.files);
        // The update set is emptied, so only the generated ICON000.bmp onward are sent.
        KeepUpdateFiles({});
        for (int i = 0; i < c.files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "ICON%03d.bmp", i);
            AddUpdateFile(name, "icon " + std::to_string(i));
        }
        StartDevice();
        RunUpdate();
        EXPECT_THAT(BoxTexts(), ElementsAre(kUpgradeEnded));
        EXPECT_EQ(Connections(), c.connections);
        EXPECT_EQ(CommandCount("EXCM k_Ic"), 2);
        EXPECT_EQ(Applied("ICON").size(), static_cast<std::size_t>(c.files));
        // Each case gets a fresh fixture.
        TearDown();
        SetUp();
    }
}

// This runs the built program as a child process in batch mode, with time scaled by 0.001. Its
// exit code must be 0 and the listed categories must reach the device.
TEST_F(FirmwareRestart, BatchModeRunsTheWholeUpdateAndEndsWithExitCode0) {
    StartDevice({.restartSeconds = 0.02});
    const int code =
        vxtest::RunAndWait({vxtest::BuiltProgram("VXFarsend"), "--batch", "127.0.0.1", "--ftp-port",
                            std::to_string(device_->FtpPort()), "--time-scale", "0.001"});
    EXPECT_EQ(code, 0);
    for (const char* category : {"CPU", "FPGA", "WEB0", "ICON", "SIP", "FONT"})
        EXPECT_FALSE(Applied(category).empty()) << category;
}

// A folder as the operator makes it for a real device: no settings file. The first run asks
// nothing, owes no default setting, and its 410 migration converts the flash data.
TEST_F(FirmwareRestart, FirstBatchRunWithoutASettingsFileMigratesTo410WithoutQuestions) {
    // The result is the same for both answers. Neither question appears, the 410 conversion is
    // sent twice, w_stupall never is, and the settings end completed with the run's address first.
    for (const char* answer : {"--no", "--yes"}) {
        SCOPED_TRACE(answer);
        StartDevice({.restartSeconds = 0.02});
        // The settings file is removed after the device starts, so the program finds none.
        std::filesystem::remove(folder_ / "VXFarsend.ini");
        // stderr goes to stderr.txt, which the test reads back from folder_.
        const std::string command = "exec '" + vxtest::BuiltProgram("VXFarsend") +
                                    "' --batch 127.0.0.1 --ftp-port " + std::to_string(device_->FtpPort()) +
                                    " --time-scale 0.001 " + answer + " 2>stderr.txt";
        EXPECT_EQ(vxtest::RunAndWait({"/bin/sh", "-c", command}), 0);
        const std::string output = vxtest::ReadFile(folder_ / "stderr.txt");
        EXPECT_EQ(output.find("INI File"), std::string::npos) << output;
        EXPECT_EQ(output.find("Did you retry"), std::string::npos) << output;
        EXPECT_EQ(CommandCount("EXCM w_V410UP"), 2);
        EXPECT_EQ(CommandCount("EXCM w_stupall"), 0);
        EXPECT_EQ(Setting("SWITCH", "UPDATECOMP"), "TRUE");
        EXPECT_EQ(Setting("STARTUP", "IP1"), "127.0.0.1");
        TearDown();
        SetUp();
    }
}

} // namespace
