#pragma once

#include "updater/worker/category_table.h"
#include "updater/worker/device_version.h"
#include "updater/worker/run_context.h"
#include "updater/worker/run_outcome.h"
#include "updater/worker/run_window.h"
#include "updater/worker/settings_records.h"
#include "updater/worker/staging.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vxfarsend {

// One update run, step by step: connect, unlock, identify, the cross-run switches, the camera
// head, the search, the firmware with its restart, categories 2 to 13 with one retry each, and
// the close. The steps live in the files named after them.
class UpdateRun {
public:
    UpdateRun(RunWindow& window, std::shared_ptr<RunServices> services);

    // The whole run; returns how it ended (a run that stops early unwinds to here).
    RunOutcome Execute();

private:
    // run_start.cpp: steps A to G.
    void Start();
    void Connect();
    void OpenUpdateCommandMode();
    void Identify();
    void ApplyCompletionSwitches();
    void RequestDefaultSetting();
    void CheckCameraHead();
    void SearchUpdateFolder();
    // run_close.cpp: steps H and I.
    void TransferAll();
    void Close();
    void ReadFinalIdentity();
    void ReportResult();

    // cpu_transfer.cpp
    bool TransferCpu();
    void WaitForRestart();
    void ReconnectAfterRestart();
    void CheckVersionAfterRestart();

    // category_loop.cpp
    void RunCategory(Category category);
    bool Attempt(Category category);
    void SecondAttemptBox(const std::string& text, const std::string& caption);
    bool SendSelect(const char* word, const CategoryInfo& info);
    bool EnterUploadFolder(const CategoryInfo& info);
    bool ApplyWithUsoft(const CategoryInfo& info);
    // "-----END Upload-----", back to the root, the applying text and "u_soft".
    bool ApplyUploads(const CategoryInfo& info);
    // The found file opened for packaging; null after logging why it cannot be packaged.
    std::unique_ptr<PackageSource> OpenPackage(const CategoryInfo& info, const std::string& name);
    // single_file_transfer.cpp, multi_file_transfer.cpp, sip_transfer.cpp
    bool TransferSingleFile(const CategoryInfo& info);
    bool TransferMultiFile(const CategoryInfo& info);
    // Uploaded; or the upload failed and its package was kept as the failure copy; or the list
    // must stop (no package, no staged file, or no failure copy).
    enum class ListFile { Uploaded, FailureCopyKept, Stop };
    ListFile UploadListFile(const CategoryInfo& info, const std::string& name,
                            std::vector<std::string>& staged);
    void DeleteStagedFiles(const CategoryInfo& info, const std::vector<std::string>& staged);
    bool TransferSip(const CategoryInfo& info);

    // icon_connections.cpp
    void ReconnectBeforeIcon();
    bool ReconnectAtIcon180();
    bool ReconnectAfterIcon();
    void ConnectForIcon(const char* noInternetBox, bool logNoInternet);
    [[noreturn]] void FailConnectionForIcon();
    void OpenCommandModeForIcon();

    bool Upload(const std::string& localPath, const std::string& remoteName);
    std::string StagingFolder() const { return updateFolder_ + "/Temp"; }
    // Stops the run after its message; the program goes on.
    [[noreturn]] void EndRun();

    RunWindow& window_;
    const RunSettings settings_;
    RunContext run_;
    SettingsRecords records_;

    std::string runDirectory_;
    std::string updateFolder_;
    std::string identityBefore_;
    std::string identityAfter_;
    std::string cameraCode_;
    DeviceVersion versionBefore_;
    DeviceVersion versionAfter_;
    std::array<std::vector<std::string>, kCategoryCount> files_;
    std::array<bool, kCategoryCount> categoryEnabled_;
    std::array<bool, kCategoryCount + 1> categoryResult_;
    std::array<int, kCategoryCount> categoryWeight_{};
    bool overallSuccess_ = true;
    bool updateComplete_ = true;
    bool retryRequested_ = false;
    bool retrying_ = false;
    int savedProgress_ = 0;
};

} // namespace vxfarsend
