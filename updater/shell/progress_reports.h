#pragma once

#include "updater/worker/run_services.h"
#include "updater/worker/run_window.h"

#include <array>
#include <memory>
#include <string>

class TVXFarsend;

namespace vxfarsend {

// The main window as the run sees it.
class ProgressReports : public RunWindow {
public:
    ProgressReports(TVXFarsend& form, std::shared_ptr<RunServices> services);

    // Status texts.
    void Show(RunStatus status) override;
    void ShowRunFailed() override;
    void ShowTransmittingFile(int fileIndex) override;
    void ShowApplying(Category category, int sipFile = 0) override;
    void ShowStatus(const std::string& text) override;
    void ShowIdentityBefore(const std::string& identity) override;
    void ShowIdentityAfter(const std::string& identity) override;
    // Shows the seconds still to wait, steps the bar on odd seconds, counts RebootWait down.
    void ShowRebootCountdown() override;
    // "ARP cache clear ...", the command and its pause; on failure the box and Update/Exit enabled.
    bool ClearArpCacheWithStatus(const std::string& address) override;

    // Category labels.
    void MarkCategoryActive(Category category) override;
    void MarkCategoryDone(Category category) override;
    void MarkEnabledCategories(const std::array<bool, kCategoryCount>& enabled) override;

    // Progress bar.
    void AddToMaximum(int units) override;
    void StepBy(int units) override;
    void StepOnce() override;
    void StepToEnd() override;
    int SaveProgress() override;
    void RestoreProgress(int position) override;

    // Window state.
    std::string TakeHostAddress() override;
    void EnableControls() override;
    void DisableHostBox() override;
    void EnableExit() override;
    void EnableUpdateAndExit() override;
    void CheckDefaultSetting() override;
    void StartCloseTimer() override;
    void ExtendRebootWait() override;
    void SetRunCompleted(bool completed) override;
    void SetHourglass(bool on) override;
    void RestoreFirewall() override;

    RunSettings Settings() override;
    int RebootWait() override;
    bool DefaultSettingRequested() override;
    bool RequestDefaultSetting() override;

private:
    void OnMainThread(const std::function<void()>& routine) { services_->Synchronize(routine); }
    void Status(const std::string& text, bool btnFace = false, bool repaint = false);

    TVXFarsend& form_;
    std::shared_ptr<RunServices> services_;
};

} // namespace vxfarsend
