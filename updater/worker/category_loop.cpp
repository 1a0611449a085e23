// Categories 2 to 13: one attempt, and after a failure a reconnection and one more attempt.
#include "updater/worker/device_connection.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/device_reply.h"
#include "updater/worker/staging.h"
#include "updater/worker/update_run.h"
#include "updater/worker/upload_header.h"

#include <algorithm>
#include <limits>

namespace {

using namespace std::chrono_literals;

constexpr auto kBeforeCategory = 200ms;

} // namespace

void UpdateRun::RunCategory(Category category) {
    const CategoryInfo& info = InfoOf(category);
    for (;;) {
        if (retryRequested_) {
            retryRequested_ = false;
            retrying_ = true;
            categoryResult_[Index(category)] = true;
            overallSuccess_ =
                std::all_of(categoryResult_.begin(), categoryResult_.end(), [](bool ok) { return ok; });
            reports_.RestoreProgress(savedProgress_);
        } else {
            savedProgress_ = reports_.SaveProgress();
            retrying_ = false;
        }
        if (!categoryEnabled_[Index(category)])
            return;

        reports_.MarkCategoryActive(category);
        run_.Sleep(kBeforeCategory);
        run_.Log(info.updatingLine);
        categoryResult_[Index(category)] = Attempt(category);

        if (categoryResult_[Index(category)]) {
            run_.Log("*****COMPLETE*****\r\n");
            reports_.MarkCategoryDone(category);
            return;
        }
        run_.Log(std::string(info.impossibleLine) + "\r\n");
        overallSuccess_ = false;
        reports_.ShowRetrying();
        if (!ReconnectDevice(run_)) {
            run_.Box("FTP error : The connection was cut.", "FTPERROER", kBoxError);
            reports_.EnableControls();
            reports_.ShowUpdateFailed();
            EndRun();
        }
        if (retrying_) {
            run_.Box(info.didNotComplete, "FTPERROR", kBoxError);
            reports_.MarkCategoryDone(category);
            return;
        }
        retryRequested_ = true;
    }
}

bool UpdateRun::Attempt(Category category) {
    const CategoryInfo& info = InfoOf(category);
    switch (info.kind) {
    case TransferKind::SingleFile:
        return TransferSingleFile(info);
    case TransferKind::MultiFile:
        return TransferMultiFile(info);
    case TransferKind::Sip:
        return TransferSip(info);
    case TransferKind::Firmware:
        break;
    }
    return false;
}

void UpdateRun::SecondAttemptBox(const std::string& text, const std::string& caption) {
    if (retrying_)
        run_.Box(text, caption, kBoxError);
}

bool UpdateRun::SendSelect(const char* word, const CategoryInfo& info) {
    std::string reply;
    if (SendDeviceCommand(run_, word, reply) >= 0 && ReplyHasCode(reply, "200"))
        return true;
    SecondAttemptBox(info.selectError, "Error");
    return false;
}

bool UpdateRun::EnterUploadFolder(const CategoryInfo& info) {
    std::string reply;
    SendFtpCommand(run_, "CWD UpdateBx", reply);
    if (ReplyHasCode(reply, "250"))
        return true;
    SecondAttemptBox(info.cwdError, "Error");
    return false;
}

bool UpdateRun::ApplyUploads(const CategoryInfo& info) {
    run_.Log("-----END Upload-----");
    GoToRoot(run_);
    reports_.ShowApplying(info.category);
    return ApplyWithUsoft(info);
}

bool UpdateRun::ApplyWithUsoft(const CategoryInfo& info) {
    std::string reply;
    if (SendDeviceCommand(run_, "u_soft", reply) >= 0 && ReplyHasCode(reply, "200"))
        return true;
    SecondAttemptBox(info.usoftError, "Error");
    return false;
}

std::optional<std::vector<std::uint8_t>> UpdateRun::Package(const CategoryInfo& info,
                                                            const std::string& name) {
    const std::string path = updateFolder_ + "/" + name;
    std::optional<std::vector<std::uint8_t>> content = LoadUpdateFile(path);
    if (!content) {
        run_.Log(std::string(info.fileCopyError) + " (" + path + " is missing, unreadable or empty)");
        return std::nullopt;
    }
    // The header's length field has 32 bits.
    if (content->size() > std::numeric_limits<std::uint32_t>::max()) {
        run_.Log(std::string(info.fileCopyError) + " (" + path + " is larger than a package holds)");
        return std::nullopt;
    }
    return BuildPackage(name, *content, info.typeCode);
}

bool UpdateRun::Upload(const std::string& localPath, const std::string& remoteName) {
    const bool sent = FtpPutFileA(run_.link->connection.load(), localPath.c_str(), remoteName.c_str(),
                                  FTP_TRANSFER_TYPE_BINARY, 0) != FALSE;
    if (!sent && vx::wininet::DataConnectionNeverArrived())
        run_.log->FollowNextLineWith(
            "the device could not connect back; a host firewall may be blocking it (Help)");
    return sent;
}
