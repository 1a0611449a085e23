// FPGA, RESIZE and LOGO: one file, staged under a fixed name.
#include "platform/vcl/sysutils.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/staging.h"
#include "updater/worker/update_run.h"

namespace vxfarsend {

namespace {

// Progress units of the upload step.
int UploadUnits(Category category) {
    // FPGA's upload step counts 25 units; every other category counts 20.
    return category == Category::FPGA ? 25 : 20;
}
constexpr int kAppliedUnits = 20;

} // namespace

// Steps run in order: select, climb to the root, enter the upload folder, package the file into
// staging, upload, apply, and delete the staged copy. Each failing step shows its box or logs and
// returns false at once.
bool UpdateRun::TransferSingleFile(const CategoryInfo& info) {
    const Category category = info.category;
    // Only the first name in the category's list is sent. The list must not be empty, since
    // front() needs an element.
    const std::string& name = files_[Index(category)].front();
    if (!SendSelect(info.selectCommand, info))
        return false;
    if (category == Category::FPGA) {
        window_.StepOnce();
        window_.Show(RunStatus::Transmitting);
        run_.Log("-----DIR Setting : Transmitting Of FPGA Data-----");
    } else if (category == Category::RESIZE) {
        run_.Log("-----DIR Setting : Transmitting Of RESIZE Data-----");
        window_.Show(RunStatus::Transmitting);
    } else {
        window_.Show(RunStatus::Transmitting);
    }
    GoToRoot(run_);
    // RESIZE takes its step here; FPGA took one before its status and LOGO takes neither.
    if (category == Category::RESIZE)
        window_.StepOnce();
    if (!EnterUploadFolder(info))
        return false;

    const std::unique_ptr<PackageSource> package = OpenPackage(info, name);
    if (!package) {
        SecondAttemptBox(info.fileCopyError, "Error");
        return false;
    }
    // LOGO takes no progress step for opening its package.
    if (category != Category::LOGO)
        window_.StepOnce();

    const std::string staged = StagingFolder() + "/" + info.fixedStagedName;
    // A refused package (unreadable, empty or too large) fails WriteTo, so it reaches the same
    // copy-error box as a failed write.
    if (!EnsureStagingFolder(StagingFolder()) || !package->WriteTo(staged)) {
        run_.failure = staged + " not written";
        run_.Log(std::string(info.fileCopyError) + " (" + run_.failure + ")");
        SecondAttemptBox(info.fileCopyError, "Error");
        return false;
    }
    if (category == Category::RESIZE) {
        window_.StepOnce();
        run_.Log("-----Upload To Remote Host-----");
    }

    // LOGO goes up as "LOGO.bmp" whatever the case of the name found.
    const std::string remote = category == Category::LOGO ? info.fixedStagedName : name;
    if (!Upload(staged, remote)) {
        run_.Log(std::string(info.uploadError) + " (" + staged + " as " + remote + ")");
        run_.Log(run_.failure);
        SecondAttemptBox(info.uploadError, "error");
        return false;
    }

    // The progress units are counted only after a successful upload, before applying.
    window_.StepBy(UploadUnits(category));
    if (!ApplyUploads(info))
        return false;

    window_.StepBy(kAppliedUnits);
    bool ok = true;
    // An undeletable staged copy shows the delete box. Only FPGA also logs it, and only LOGO still
    // counts as done.
    if (!vcl::DeleteFile(staged)) {
        run_.failure = staged + " could not be deleted";
        if (category == Category::FPGA)
            run_.Log(info.deleteError);
        run_.Box(info.deleteError, "Error", kBoxError);
        ok = category == Category::LOGO;
    }
    return ok;
}

} // namespace vxfarsend
