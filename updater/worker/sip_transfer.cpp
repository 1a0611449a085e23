// SIP: at most two files, each selected ("k_sp1", "k_sp2") and applied on its own.
#include "updater/worker/device_exchange.h"
#include "updater/worker/device_reply.h"
#include "updater/worker/update_run.h"

#include <algorithm>

namespace vxfarsend {

namespace {

constexpr std::array<const char*, 2> kSipSelects = {"k_sp1", "k_sp2"};
constexpr int kPerFileUnits = 10;
constexpr int kCleanedUnits = 10;

} // namespace

bool UpdateRun::TransferSip(const CategoryInfo& info) {
    const std::vector<std::string>& list = files_[Index(Category::SIP)];
    if (list.empty())
        return categoryResult_[Index(Category::SIP)];

    window_.Show(RunStatus::Transmitting);
    GoToRoot(run_);
    std::string reply;
    SendFtpCommand(run_, "CWD UpdateBx", reply);
    if (!ReplyHasCode(reply, "250")) {
        // The run ends here, as it always did; the window's buttons come back so that it stays usable.
        run_.Box("SIP:\"CWD\" error", "Error", kBoxError);
        categoryResult_[Index(Category::SIP)] = false;
        window_.EnableControls();
        window_.Show(RunStatus::UpdateFailed);
        EndRun();
    }

    bool ok = true;
    std::vector<std::string> staged;
    const std::size_t count = std::min(list.size(), kSipSelects.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 2 == 0)
            window_.StepBy(1);
        window_.ShowTransmittingFile(static_cast<int>(i));
        if (!SendSelect(kSipSelects[i], info))
            return false;
        switch (UploadListFile(info, list[i], staged)) {
        case ListFile::Uploaded:
            window_.ShowApplying(Category::SIP, static_cast<int>(i));
            if (!ApplyWithUsoft(info))
                return false;
            break;
        case ListFile::FailureCopyKept:
            ok = false; // the list goes on to the other file
            break;
        case ListFile::Stop:
            return false;
        }
        window_.StepBy(kPerFileUnits);
    }
    GoToRoot(run_);
    DeleteStagedFiles(info, staged);
    window_.StepBy(kCleanedUnits);
    return ok;
}

} // namespace vxfarsend
