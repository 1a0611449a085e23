// The run from its start to the search of the update folder.
#include "platform/vcl/sysutils.h"
#include "updater/worker/device_connection.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/device_reply.h"
#include "updater/worker/progress_units.h"
#include "updater/worker/update_run.h"
#include "updater/worker/update_search.h"

namespace vxfarsend {

namespace {

using namespace std::chrono_literals;

constexpr auto kFirstCommandPause = 300ms;

} // namespace

// Relies on settings_ being initialized before run_, which reads its FTP port, and run_ before
// records_, which shares run_.log; the log and runDirectory_ both take the current directory at
// construction.
UpdateRun::UpdateRun(RunWindow& window, std::shared_ptr<RunServices> services)
    : window_(window),
      settings_(window.Settings()), run_{.services = services,
                                         .log = std::make_shared<RunLog>(vcl::GetCurrentDir(), services),
                                         .ftpPort = static_cast<INTERNET_PORT>(settings_.ftpPort)},
      records_(settings_.settingsPath, services, run_.log), runDirectory_(vcl::GetCurrentDir()) {
    // Every category starts enabled and successful until SearchUpdateFolder replaces the enabled
    // flags; results stay true for categories that never run.
    categoryEnabled_.fill(true);
    categoryResult_.fill(true);
}

RunOutcome UpdateRun::Execute() {
    try {
        // Each step either returns or throws RunStopped: Terminate carries a fatal outcome with
        // its exit code, EndRun an ended one; other exceptions pass through.
        Start();
        Connect();
        OpenUpdateCommandMode();
        Identify();
        ApplyCompletionSwitches();
        CheckCameraHead();
        SearchUpdateFolder();
        TransferAll();
        Close();
    } catch (RunStopped& stopped) {
        // The busy cursor of the transfer must not outlive a run that stopped before its close.
        window_.SetHourglass(false);
        return std::move(stopped.outcome);
    }
    return {};
}

void UpdateRun::EndRun() {
    throw RunStopped{{.end = RunOutcome::End::Ended}};
}

void UpdateRun::Start() {
    retryRequested_ = false;
    overallSuccess_ = true;
    run_.commandModeOpen = false;
    run_.hostAddress = window_.TakeHostAddress();
    run_.Log("//////////FTP Connected//////////\r\n");
    records_.RememberDeviceAddress(run_.hostAddress);
    updateFolder_ = runDirectory_ + "/UPDATEFILES";
    run_.Log("//////////FTP2 Connecting//////////");
    window_.Show(RunStatus::Connecting);
}

void UpdateRun::Connect() {
    switch (ConnectWithWatchdog(run_)) {
    case ConnectResult::Connected:
        return;
    // Refused closes both handles and resets the window before ending; NoInternet only logs, shows
    // its box and ends. EndRun throws, so neither case falls through.
    case ConnectResult::Refused:
        LogConnectFailure(run_);
        run_.Box("FTP Connect Failure. Please restart this Application and VX-T4 .", "Error", kBoxError);
        window_.ShowRunFailed();
        window_.EnableExit();
        CloseBothHandles(run_);
        EndRun();
    case ConnectResult::NoInternet:
        LogConnectFailure(run_);
        run_.Box("FTP Connect Failure. Please retry update application.", "Error", kBoxError);
        EndRun();
    }
}

void UpdateRun::OpenUpdateCommandMode() {
    run_.Log("/////Update command opening/////");
    if (!run_.commandModeOpen)
        window_.Show(RunStatus::Connected);
    // The refusal routine logs the text, the word "buff" and the last failure, then terminates
    // with code 1, so DisableHostBox is reached only when command mode opened.
    OpenCommandMode(run_, kFirstCommandPause, [this](const std::string& text) {
        run_.Log(text);
        run_.Log("buff");
        run_.Log(run_.failure);
        run_.Box(text, "Error", kBoxError);
        window_.EnableControls();
        run_.Terminate(1);
        return RefusalAction::Fail;
    });
    window_.DisableHostBox();
}

void UpdateRun::Identify() {
    run_.Log("//////////FTP2 Connected//////////\r\n");
    GoToRoot(run_);
    std::string reply;
    if (SendDeviceCommand(run_, "r_inf", reply) < 0 || !IdentityAccepted(reply)) {
        run_.Box("VX Error : Not VX-Series", "Error", kBoxError);
        window_.EnableControls();
        run_.Terminate(1);
    }
    // The accepted reply sets the before-identity, the camera code and the parsed before-version
    // that later steps compare.
    identityBefore_ = IdentityText(reply);
    cameraCode_ = CameraHeadCode(reply);
    versionBefore_ = ParseDeviceVersion(identityBefore_);
}

void UpdateRun::ApplyCompletionSwitches() {
    constexpr const char* kRetryQuestion = "Did you retry this Update application?";
    // An unfinished previous update that the user says was not a retry is marked complete.
    if (!records_.ReadUpdateComplete() && run_.Box(kRetryQuestion, "information", kBoxQuestion) == kAnswerNo)
        records_.WriteUpdateComplete("TRUE");
    // "None" (no firmware file) would compare above "410" as text; it is no version at all.
    const bool migrating =
        settings_.updateFilesVersion != "None" && VersionAtLeast(settings_.updateFilesVersion, "410");
    // A device below "410" meeting update files at or above it reopens the update: device "310"
    // with files "410" writes FALSE, so TransferAll's conversion step can run.
    if (!VersionAtLeast(versionBefore_.Part1(), "410") && migrating)
        records_.WriteUpdateComplete("FALSE");
    updateComplete_ = records_.ReadUpdateComplete();
    window_.ShowIdentityBefore(identityBefore_);

    // A pending default setting from an earlier run is dropped on No and requested again on any
    // other answer.
    if (records_.ReadDefaultSetPending()) {
        if (run_.Box(kRetryQuestion, "information", kBoxQuestion) == kAnswerNo)
            records_.WriteDefaultSetPending("FALSE");
        else
            RequestDefaultSetting();
    }
    // compare on a shorter identity compares only what exists, so a short text never matches.
    if (identityBefore_.compare(0, 9, "VX-T4: 10") == 0)
        RequestDefaultSetting();
}

void UpdateRun::RequestDefaultSetting() {
    records_.WriteDefaultSetPending("TRUE");
    // Progress units are added only on the first request, so a pending record and a "VX-T4: 10"
    // identity in the same run reserve them once.
    const bool alreadyRequested = window_.RequestDefaultSetting();
    records_.WriteUpdateComplete("TRUE");
    if (!alreadyRequested) {
        window_.AddToMaximum(kDefaultSettingUnits);
        window_.CheckDefaultSetting();
    }
    updateComplete_ = records_.ReadUpdateComplete();
}

void UpdateRun::CheckCameraHead() {
    // Codes "0100" and "0500" pass as they are, "0200" also extends the reboot wait, and any other
    // code ends the program with code 1.
    if (cameraCode_ == "0100" || cameraCode_ == "0500")
        return;
    if (cameraCode_ == "0200") {
        window_.ExtendRebootWait();
        return;
    }
    run_.Log("camera head code \"" + cameraCode_ + "\" is not known");
    run_.Box("CAM Error : Please remove CAM from VX-T4.\n\n Then please restart this Application.", "Error",
             kBoxError);
    window_.EnableControls();
    run_.Terminate(1);
}

void UpdateRun::SearchUpdateFolder() {
    // RebootWait is read here, after CheckCameraHead may have extended it.
    SearchInputs inputs{.updateFolder = updateFolder_,
                        .identityBefore = identityBefore_,
                        .versionBefore = versionBefore_,
                        .rebootWait = window_.RebootWait(),
                        .updateFilesVersion = settings_.updateFilesVersion,
                        .alwaysCpuUpdate = settings_.alwaysCpuUpdate};
    window_.SetRunCompleted(false);
    SearchOutcome found = SearchUpdateFiles(inputs);
    for (const std::string& line : found.logLines)
        run_.Log(line);
    files_ = std::move(found.files);
    categoryEnabled_ = found.enabled;
    categoryWeight_ = found.weight;
    // The bar's maximum grows by the weight of each enabled category only.
    for (int i = 0; i < kCategoryCount; ++i) {
        if (categoryEnabled_[i])
            window_.AddToMaximum(categoryWeight_[i]);
    }
    window_.MarkEnabledCategories(categoryEnabled_);
}

} // namespace vxfarsend
