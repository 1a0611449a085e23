// WEB0, WEB1, CURSOR, ICON, SDT, GAMMA, SCENE and FONT: every file of the list staged under its
// own name, uploaded, and all applied by one "u_soft".
#include "platform/vcl/sysutils.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/staging.h"
#include "updater/worker/update_run.h"

namespace vxfarsend {

namespace {

constexpr int kAppliedUnits = 20;
constexpr int kCleanedUnits = 10;
// ICON changes its connection before the file with this index.
constexpr std::size_t kIconReconnectIndex = 180;

} // namespace

bool UpdateRun::TransferMultiFile(const CategoryInfo& info) {
    const Category category = info.category;
    const std::vector<std::string>& list = files_[Index(category)];
    if (list.empty())
        return categoryResult_[Index(category)];

    if (category == Category::ICON)
        ReconnectBeforeIcon();
    if (!SendSelect(info.selectCommand, info))
        return false;
    window_.Show(RunStatus::Transmitting);
    GoToRoot(run_);
    if (!EnterUploadFolder(info))
        return false;

    std::vector<std::string> staged;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (category == Category::ICON && i == kIconReconnectIndex && !ReconnectAtIcon180())
            return false;
        if (i % 2 == 0)
            window_.StepBy(1);
        window_.ShowTransmittingFile(static_cast<int>(i));
        if (UploadListFile(info, list[i], staged) != ListFile::Uploaded)
            return false;
    }

    if (!ApplyUploads(info))
        return false;
    window_.StepBy(kAppliedUnits);
    DeleteStagedFiles(info, staged);
    window_.StepBy(kCleanedUnits);
    if (category == Category::ICON)
        return ReconnectAfterIcon();
    return true;
}

// Packages, stages and uploads one file; after a failed upload the package is kept as the
// category's failure copy.
UpdateRun::ListFile UpdateRun::UploadListFile(const CategoryInfo& info, const std::string& name,
                                              std::vector<std::string>& staged) {
    const std::unique_ptr<PackageSource> package = OpenPackage(info, name);
    if (!package) {
        run_.Log(info.fileCopyError);
        SecondAttemptBox(info.fileCopyError, "Error");
        return ListFile::Stop;
    }
    const std::string stagedName = LowerCaseExtension(name);
    const std::string stagedPath = StagingFolder() + "/" + stagedName;
    if (!EnsureStagingFolder(StagingFolder()) || !package->WriteTo(stagedPath)) {
        run_.failure = stagedPath + " not written";
        run_.Log(info.fileCopyError);
        run_.Log(run_.failure);
        SecondAttemptBox(info.fileCopyError, "Error");
        return ListFile::Stop;
    }
    staged.push_back(stagedPath);
    if (Upload(stagedPath, stagedName))
        return ListFile::Uploaded;

    const std::string uploadError = info.uploadError + name;
    run_.Log(uploadError);
    run_.Log(run_.failure);
    const std::string copy = StagingFolder() + "/" + info.fallbackFile;
    if (!package->WriteTo(copy)) {
        run_.Log(info.fallbackError);
        SecondAttemptBox(info.fallbackFileCopyError, "Error");
        return ListFile::Stop;
    }
    SecondAttemptBox(uploadError, "error");
    return ListFile::FailureCopyKept;
}

// Deletes what this attempt staged; a file that stays shows its box and changes nothing else.
void UpdateRun::DeleteStagedFiles(const CategoryInfo& info, const std::vector<std::string>& staged) {
    for (const std::string& path : staged) {
        if (!vcl::DeleteFile(path)) {
            run_.Log(std::string(info.deleteError) + " (" + path + ")");
            run_.Box(info.deleteError, "Error", kBoxError);
        }
    }
}

} // namespace vxfarsend
