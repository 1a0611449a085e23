#pragma once

#include "updater/worker/category_table.h"
#include "updater/worker/run_services.h"

#include <array>
#include <memory>
#include <string>

class TVXFarsend;

// The worker's changes to the main window. Each call runs on the main thread while the worker
// waits; the worker never touches a control itself.
class ProgressReports {
public:
    ProgressReports(TVXFarsend& form, std::shared_ptr<RunServices> services);

    // Status texts.
    void ShowConnecting();
    void ShowConnected();
    void ShowConnectedAgain();
    void ShowConnectedReconnect();
    void ShowSearchingServer();
    void ShowRunFailed();
    void ShowUpdateFailed();
    void ShowCpuUpdating();
    void ShowTransmitting();
    void ShowTransmittingFile(int fileIndex);
    void ShowApplying(Category category, int sipFile = 0);
    void ShowRetrying();
    void ShowConverting();
    void ShowDefaultSetting();
    void ShowRunFinished();
    void ShowUpdateFinished();
    void ShowStatus(const std::string& text);
    void ShowIdentityBefore(const std::string& identity);
    void ShowIdentityAfter(const std::string& identity);
    // Shows the seconds still to wait, steps the bar on odd seconds, counts RebootWait down.
    void ShowRebootCountdown();
    // "ARP cache clear ...", the command and its pause; on failure the box and Update/Exit enabled.
    bool ClearArpCacheWithStatus(const std::string& address);

    // Category labels.
    void MarkCategoryActive(Category category);
    void MarkCategoryDone(Category category);
    void MarkEnabledCategories(const std::array<bool, kCategoryCount>& enabled);

    // Progress bar.
    void AddToMaximum(int units);
    void StepBy(int units);
    void StepOnce();
    void StepToEnd();
    int SaveProgress();
    void RestoreProgress(int position);

    // Window state.
    std::string TakeHostAddress();
    void EnableControls();
    void DisableHostBox();
    void EnableExit();
    void EnableUpdateAndExit();
    void CheckDefaultSetting();
    void StartCloseTimer();
    void ExtendRebootWait();
    void SetRunCompleted(bool completed);
    void SetHourglass(bool on);
    void RestoreFirewall();

private:
    void OnMainThread(const std::function<void()>& routine) { services_->Synchronize(routine); }
    void Status(const std::string& text, bool btnFace = false, bool repaint = false);

    TVXFarsend& form_;
    std::shared_ptr<RunServices> services_;
};
