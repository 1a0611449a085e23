// Categories 2 to 13: one attempt, and after a failure a reconnection and one more attempt.
#include "updater/worker/device_connection.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/device_reply.h"
#include "updater/worker/staging.h"
#include "updater/worker/update_run.h"

#include <algorithm>

namespace vxfarsend {

namespace {

using namespace std::chrono_literals;

// Pause between marking a category active and logging its first line.
constexpr auto kBeforeCategory = 200ms;

} // namespace

// Runs one category at most twice. The first pass saves the progress display. After a first
// failure and a working reconnection, the loop sets retryRequested_ and comes round again,
// restoring that display and marking the pass with retrying_. A failure on that second pass shows
// the category's didNotComplete box and leaves.
void UpdateRun::RunCategory(Category category) {
    const CategoryInfo& info = InfoOf(category);
    for (;;) {
        if (retryRequested_) {
            retryRequested_ = false;
            retrying_ = true;
            // Before the second pass the category counts as succeeded again, so overallSuccess_ is
            // recomputed from all flags. For example, if only this category had failed, it becomes
            // true again until the next attempt says otherwise.
            categoryResult_[Index(category)] = true;
            overallSuccess_ =
                std::all_of(categoryResult_.begin(), categoryResult_.end(), [](bool ok) { return ok; });
            window_.RestoreProgress(savedProgress_);
        } else {
            savedProgress_ = window_.SaveProgress();
            retrying_ = false;
        }
        // Disabled categories end here without touching their result or the display.
        if (!categoryEnabled_[Index(category)])
            return;

        window_.MarkCategoryActive(category);
        run_.Sleep(kBeforeCategory);
        run_.Log(info.updatingLine);
        // Cleared so that the log after a failure shows only the reason this attempt left.
        run_.failure.clear();
        categoryResult_[Index(category)] = Attempt(category);

        if (categoryResult_[Index(category)]) {
            run_.Log("*****COMPLETE*****\r\n");
            window_.MarkCategoryDone(category);
            return;
        }
        run_.Log(std::string(info.impossibleLine) + "\r\n");
        if (!run_.failure.empty())
            run_.Log(run_.failure);
        overallSuccess_ = false;
        window_.Show(RunStatus::Retrying);
        // The reconnection is made on the second pass too, so the device is connected again for
        // the categories that follow.
        if (!ReconnectDevice(run_)) {
            run_.Box("FTP error : The connection was cut.", "FTPERROER", kBoxError);
            window_.EnableControls();
            window_.Show(RunStatus::UpdateFailed);
            EndRun();
        }
        if (retrying_) {
            run_.Box(info.didNotComplete, "FTPERROR", kBoxError);
            window_.MarkCategoryDone(category);
            return;
        }
        // Reached only after a first failure with a working reconnection; the next loop pass
        // becomes the second attempt.
        retryRequested_ = true;
    }
}

// Dispatches on the category's transfer kind. The Firmware kind gets no transfer here and counts
// as failed.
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

// The steps' error boxes appear only on the second pass. On the first, the failure text is only
// logged by RunCategory before the retry.
void UpdateRun::SecondAttemptBox(const std::string& text, const std::string& caption) {
    if (retrying_)
        run_.Box(text, caption, kBoxError);
}

// True only for a "200" reply. A length of -1 already got its box and failure text from
// SendDeviceCommand, so failure is set here only for an answered refusal.
bool UpdateRun::SendSelect(const char* word, const CategoryInfo& info) {
    std::string reply;
    const int length = SendDeviceCommand(run_, word, reply);
    if (length >= 0 && ReplyHasCode(reply, "200"))
        return true;
    if (length >= 0)
        run_.failure = AnsweredContext("EXCM " + std::string(word), reply);
    SecondAttemptBox(info.selectError, "Error");
    return false;
}

bool UpdateRun::EnterUploadFolder(const CategoryInfo& info) {
    std::string reply;
    // The reply length is not checked; any reply without "250", including an empty one, fails the
    // step.
    SendFtpCommand(run_, "CWD UpdateBx", reply);
    if (ReplyHasCode(reply, "250"))
        return true;
    run_.failure = AnsweredContext("CWD UpdateBx", reply);
    SecondAttemptBox(info.cwdError, "Error");
    return false;
}

bool UpdateRun::ApplyUploads(const CategoryInfo& info) {
    run_.Log("-----END Upload-----");
    GoToRoot(run_);
    window_.ShowApplying(info.category);
    return ApplyWithUsoft(info);
}

bool UpdateRun::ApplyWithUsoft(const CategoryInfo& info) {
    std::string reply;
    const int length = SendDeviceCommand(run_, "u_soft", reply);
    if (length >= 0 && ReplyHasCode(reply, "200"))
        return true;
    if (length >= 0)
        run_.failure = AnsweredContext("EXCM u_soft", reply);
    SecondAttemptBox(info.usoftError, "Error");
    return false;
}

// Opens the package from the update folder. On any refusal it sets failure to a reason naming the
// path, logs that reason after the category's copy error, and returns null.
std::unique_ptr<PackageSource> UpdateRun::OpenPackage(const CategoryInfo& info, const std::string& name) {
    const std::string path = updateFolder_ + "/" + name;
    auto source = std::make_unique<PackageSource>(path, name, info.typeCode);
    switch (source->Refused()) {
    case PackageSource::Refusal::None:
        return source;
    case PackageSource::Refusal::Unreadable:
        run_.failure = path + " is missing or unreadable";
        break;
    case PackageSource::Refusal::Empty:
        run_.failure = path + " is empty";
        break;
    case PackageSource::Refusal::TooLarge:
        run_.failure = path + " is larger than a package holds";
        break;
    }
    run_.Log(std::string(info.fileCopyError) + " (" + run_.failure + ")");
    return nullptr;
}

// Uploads in binary mode over the run's current connection. When the device never opened the data
// connection back, the failure text names a host firewall instead of quoting the server's reply.
bool UpdateRun::Upload(const std::string& localPath, const std::string& remoteName) {
    if (FtpPutFileA(run_.link->connection.load(), localPath.c_str(), remoteName.c_str(),
                    FTP_TRANSFER_TYPE_BINARY, 0) != FALSE)
        return true;
    run_.failure = vx::wininet::DataConnectionNeverArrived()
                       ? "the device could not connect back; a host firewall may be blocking it (Help)"
                       : AnsweredContext("STOR " + remoteName, LastReply());
    return false;
}

} // namespace vxfarsend
