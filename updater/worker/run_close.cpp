// The transfer phase and the close of the run.
#include "platform/vcl/sysutils.h"
#include "updater/worker/device_connection.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/device_reply.h"
#include "updater/worker/device_version.h"
#include "updater/worker/progress_units.h"
#include "updater/worker/update_run.h"

#include <algorithm>

namespace vxfarsend {

namespace {

using namespace std::chrono_literals;

constexpr auto kBeforeFinalIdentity = 1000ms;
constexpr auto kAfterDisconnect = 500ms;

} // namespace

void UpdateRun::TransferAll() {
    run_.Log("//////////START : Update Files//////////");
    if (categoryEnabled_[Index(Category::CPU)]) {
        window_.MarkCategoryActive(Category::CPU);
        run_.Log("*****CPU UPDATING*****");
        bool transferred = false;
        // TransferCpu runs on the main thread while the worker waits, so the flag is written there
        // and read back here.
        run_.services->Synchronize([&] { transferred = TransferCpu(); });
        categoryResult_[Index(Category::CPU)] = transferred;
        if (!transferred) {
            run_.Log("Impossible to update CPU\r\n");
            overallSuccess_ = false;
            run_.Box("\"CUP UPDATE\" did not complete.\n\nPlease Restart Application after this application "
                     "is shutdown.",
                     "UPDATEERROER", kBoxError);
            // Terminate throws, so WaitForRestart and the label update below run only after a
            // successful CPU transfer.
            run_.Terminate(1);
        }
        WaitForRestart();
        window_.MarkCategoryDone(Category::CPU);
    }

    // Takes three characters after the offset; an identity no longer than kVersionOffset gives an
    // empty text, which VersionAtLeast ranks below "410", so no conversion command is sent.
    const std::string newFirmware =
        identityAfter_.size() > kVersionOffset ? identityAfter_.substr(kVersionOffset, 3) : std::string();
    if (!updateComplete_ && VersionAtLeast(newFirmware, "410")) {
        window_.Show(RunStatus::Converting);
        std::string reply;
        SendDeviceCommand(run_, "w_V410UP", reply);
    }

    window_.SetHourglass(true);
    // Runs every category from FPGA to the last one, in enum order.
    for (int i = Index(Category::FPGA); i < kCategoryCount; ++i)
        RunCategory(static_cast<Category>(i));
}

void UpdateRun::Close() {
    window_.SetHourglass(false);
    window_.Show(RunStatus::RunFinished);
    run_.Sleep(kBeforeFinalIdentity);
    ReadFinalIdentity();
    // Without command mode the run ends here through EndRun's throw, so none of the device
    // commands below are sent.
    if (!run_.commandModeOpen) {
        window_.EnableControls();
        EndRun();
    }

    versionAfter_ = ParseDeviceVersion(identityAfter_);
    std::string reply;
    // A device that was at "310" or later before and reads below it now gets "w_lang 0": before
    // "310", after "210" sends it, while before "210" never does.
    if (!VersionAtLeast(versionAfter_.Part1(), "310") && VersionAtLeast(versionBefore_.Part1(), "310"))
        SendDeviceCommand(run_, "w_lang 0", reply);

    if (window_.DefaultSettingRequested()) {
        window_.Show(RunStatus::DefaultSetting);
        // A failed send or a reply without code 200 marks the default-setting slot, which
        // ReportResult checks apart from the categories; the bar advances by its reserved units
        // either way.
        if (SendDeviceCommand(run_, "w_stupall", reply) < 0 || !ReplyHasCode(reply, "200")) {
            run_.Box("Defset:\"w_stupall\" error", "Error", kBoxError);
            overallSuccess_ = false;
            categoryResult_[kDefaultSettingResult] = false;
        }
        window_.StepBy(kDefaultSettingUnits);
    }

    if (overallSuccess_ && settings_.deleteLogOnSuccess) {
        if (!vcl::DeleteFile(settings_.logPath))
            run_.Box("Delete logfile error", "Error", kBoxError);
        window_.StepBy(kLogDeletionUnits);
    }

    // A failed disconnect ends the program with code 1 before the handles are closed or the
    // firewall restored.
    if (!CloseConnection(run_)) {
        run_.services->ShowMessage("DisConnect Failed");
        window_.EnableControls();
        run_.Terminate(1);
    }
    CloseBothHandles(run_);
    window_.StepToEnd();
    window_.EnableControls();
    run_.Sleep(kAfterDisconnect);
    if (settings_.firewallSwitchedOff)
        window_.RestoreFirewall();
    ReportResult();
}

void UpdateRun::ReadFinalIdentity() {
    std::string reply;
    if (SendDeviceCommand(run_, "r_inf", reply) < 0 || !IdentityAccepted(reply)) {
        run_.Box("VX Error\x81\x46Not VX-Series", "Error", kBoxError);
        window_.EnableControls();
        run_.Terminate(1);
    }
    identityAfter_ = IdentityText(reply);
}

void UpdateRun::ReportResult() {
    // Every slot, the default-setting slot included, must be true; categories that never ran keep
    // the true they started with.
    if (std::all_of(categoryResult_.begin(), categoryResult_.end(), [](bool ok) { return ok; })) {
        window_.Show(RunStatus::UpdateFinished);
        records_.WriteUpdateComplete("TRUE");
        records_.WriteDefaultSetPending("FALSE");
        run_.Box("The upgrade ended.\n\nPlease reactivate the VX-Series.", "Finished", kBoxInformation);
        window_.SetRunCompleted(true);
        window_.StartCloseTimer();
        return;
    }
    // Otherwise no record is written, so the update-complete and default-set flags stay as the run
    // left them, and one warning appears per failed category.
    for (const CategoryInfo& info : AllCategories()) {
        if (!categoryResult_[Index(info.category)])
            run_.Box(info.failedWarning, "WARNING", kBoxWarning);
    }
    if (!categoryResult_[kDefaultSettingResult])
        run_.Box("Default Seting is failed : It is necessary to update data individually.", "WARNING",
                 kBoxWarning);
}

} // namespace vxfarsend
