// The firmware: uploaded unchanged and applied, then the device's restart waited out, the
// connection made again and the new version checked.
#include "updater/worker/device_connection.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/device_reply.h"
#include "updater/worker/device_version.h"
#include "updater/worker/update_run.h"

namespace vxfarsend {

namespace {

using namespace std::chrono_literals;

constexpr auto kBeforeApply = 100ms;
constexpr auto kCountdownTick = 1000ms;
constexpr auto kBeforeCommandMode = 1000ms;
constexpr int kAppliedUnits = 3;

} // namespace

// Runs on the main thread, as one call.
bool UpdateRun::TransferCpu() {
    // Only the first listed file name is sent, so the CPU file list must not be empty.
    const std::string& name = files_[Index(Category::CPU)].front();
    // Together with kAppliedUnits after the apply, the firmware advances the progress by four
    // units.
    window_.StepBy(1);
    run_.Log("-----DIR Setting : Transmitting CPU Data-----");
    GoToRoot(run_);
    std::string reply;
    // Unlike EnterUploadFolder, this step does not check the reply.
    SendFtpCommand(run_, "CWD UpdateBx", reply);
    run_.Log("-----Transmitting CPU Data-----");
    window_.ShowStatus("Transmitting Of CData");

    const std::string path = updateFolder_ + "/" + name;
    // The local file and the remote name share the file name. On failure, the path and the reason
    // Upload left in failure are logged.
    if (!Upload(path, name)) {
        run_.Log("Upload Failure : CPUFile to RemoteHost (" + path + ")");
        run_.Log(run_.failure);
        run_.Box("Upload Failure : CPUFile to RemoteHost", "error", kBoxError);
        return false;
    }
    run_.Log("-----END Upload-----");
    GoToRoot(run_);
    run_.Log("-----Updating Of CPU Data-----");
    // The rebootWarning setting only adds the box and the status; the apply goes ahead either way.
    if (settings_.rebootWarning) {
        run_.Box("When CPU is renewed, VL-T4 reactivates. Please wait for a while.", "Update CPU",
                 kBoxInformation);
        window_.Show(RunStatus::CpuUpdating);
    }
    run_.Sleep(kBeforeApply);
    // Only a thread that could not be started counts as a failure here; whatever the device
    // answers to u_soft is never read.
    if (!SendApplyCommandDetached(run_)) {
        // Counting down a restart that cannot come would end in a misleading version mismatch.
        run_.Log("DisConnect/Connect Failed!!");
        run_.Log("EXCM u_soft for " + name + ": no thread could be started to send it");
        run_.services->ShowMessage("DisConnect/Connect Failed");
        window_.EnableUpdateAndExit();
        run_.Terminate(1);
    }
    window_.StepBy(kAppliedUnits);
    run_.Log("-----Delete NMFTP-----");
    run_.Log(name);
    return true;
}

// Counts down RebootWait seconds one tick at a time; for example, 30 gives 30 countdown updates
// and about 30 s of sleep, while 0 or less skips the wait. After that it clears the ARP entry,
// reconnects and checks the version, in that order.
void UpdateRun::WaitForRestart() {
    for (int seconds = window_.RebootWait(); seconds > 0; --seconds) {
        window_.ShowRebootCountdown();
        run_.Sleep(kCountdownTick);
    }
    window_.ClearArpCacheWithStatus(run_.hostAddress);
    ReconnectAfterRestart();
    CheckVersionAfterRestart();
    run_.Log("*****COMPLETE*****\r\n");
}

// The device came back (or did not) after RebootWait seconds: connect, reconnect once more if
// that failed, and unlock the command mode again.
void UpdateRun::ReconnectAfterRestart() {
    run_.Log("-----Internet Open-----");
    // Forced closed because the restarted device must be unlocked again, and OpenCommandMode skips
    // the unlock while this flag is set.
    run_.commandModeOpen = false;
    if (ConnectWithWatchdog(run_) != ConnectResult::Connected) {
        run_.Log("no connection after the restart (" + run_.failure + "); reconnecting");
        window_.ShowRunFailed();
        window_.EnableExit();
        // The handles from the failed connect are dropped before ReconnectDevice makes its own.
        CloseBothHandles(run_);
        if (!ReconnectDevice(run_)) {
            LogConnectFailure(run_);
            run_.Box("FTP Connect Failure. Please retry update application.", "Error", kBoxError);
            EndRun();
        }
    }
    run_.Log("/////Update command opening/////");
    // A successful ReconnectDevice leaves the mode open, so this status appears only when the
    // first connect worked.
    if (!run_.commandModeOpen)
        window_.Show(RunStatus::ConnectedAgain);
    // A refusal does not end the unlock here. The handler reports it, reconnects (which unlocks
    // again) and answers GoOn, so the remaining word and f_QIGSX are still sent.
    OpenCommandMode(run_, kBeforeCommandMode, [this](const std::string& text) {
        ReportRefusal(run_, text);
        window_.EnableControls();
        window_.Show(RunStatus::UpdateFailed);
        run_.commandModeOpen = true;
        if (!ReconnectDevice(run_))
            run_.Terminate(1);
        return RefusalAction::GoOn;
    });
}

void UpdateRun::CheckVersionAfterRestart() {
    std::string reply;
    if (SendDeviceCommand(run_, "r_inf", reply) < 0 || !IdentityAccepted(reply)) {
        run_.Box("Reconnecting Failure \"FTP No2\"", "error", kBoxError);
        window_.EnableControls();
        window_.Show(RunStatus::UpdateFailed);
        run_.Terminate(1);
    }
    identityAfter_ = IdentityText(reply);
    const std::string& expected = settings_.updateFilesVersion;
    // The version is read at kVersionOffset with the length of the expected text; for example, an
    // expected "1.23" takes four characters from that offset. An identity no longer than the
    // offset compares as empty, which matches only an empty expected version.
    const std::string reported = identityAfter_.size() > kVersionOffset
                                     ? identityAfter_.substr(kVersionOffset, expected.size())
                                     : std::string();
    if (reported != expected) {
        run_.Log("firmware after the restart is \"" + reported + "\", the update files carry \"" + expected +
                 "\"");
        run_.services->ShowMessage("CPU Update Failed! Please Retry This Application.");
        window_.EnableControls();
        window_.Show(RunStatus::UpdateFailed);
        run_.Terminate(1);
    }
    if (settings_.versionViewAfterExecution)
        window_.ShowIdentityAfter(identityAfter_);
}

} // namespace vxfarsend
