#pragma once

#include "updater/worker/category_table.h"

#include <array>
#include <string>

namespace vxfarsend {

// What a run needs of the window that started it: the window implements it. Calls that change
// the window run on the main thread while the worker waits; the worker never touches a control.
// The status bar's fixed texts during a run.
enum class RunStatus {
    Connecting,
    Connected,
    ConnectedAgain,
    ConnectedReconnect,
    SearchingServer,
    UpdateFailed,
    CpuUpdating,
    Transmitting,
    Retrying,
    Converting,
    DefaultSetting,
    RunFinished,
    UpdateFinished,
};

// The window's settings for one run, taken as the run starts: none of them changes while it runs.
struct RunSettings {
    int ftpPort;
    std::string settingsPath;
    std::string logPath;
    std::string updateFilesVersion;
    bool rebootWarning;
    bool versionViewAfterExecution;
    bool alwaysCpuUpdate;
    bool deleteLogOnSuccess;
    bool firewallSwitchedOff;
};

class RunWindow {
public:
    virtual ~RunWindow() = default;

    // Status texts.
    virtual void Show(RunStatus status) = 0;
    virtual void ShowRunFailed() = 0;
    virtual void ShowTransmittingFile(int fileIndex) = 0;
    virtual void ShowApplying(Category category, int sipFile = 0) = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void ShowIdentityBefore(const std::string& identity) = 0;
    virtual void ShowIdentityAfter(const std::string& identity) = 0;
    // Shows the seconds still to wait, steps the bar on odd seconds, counts RebootWait down.
    virtual void ShowRebootCountdown() = 0;
    // "ARP cache clear ...", the command and its pause; on failure the box and Update/Exit enabled.
    virtual bool ClearArpCacheWithStatus(const std::string& address) = 0;

    // Category labels.
    virtual void MarkCategoryActive(Category category) = 0;
    virtual void MarkCategoryDone(Category category) = 0;
    virtual void MarkEnabledCategories(const std::array<bool, kCategoryCount>& enabled) = 0;

    // Progress bar.
    virtual void AddToMaximum(int units) = 0;
    virtual void StepBy(int units) = 0;
    virtual void StepOnce() = 0;
    virtual void StepToEnd() = 0;
    virtual int SaveProgress() = 0;
    virtual void RestoreProgress(int position) = 0;

    // Window state.
    virtual std::string TakeHostAddress() = 0;
    virtual void EnableControls() = 0;
    virtual void DisableHostBox() = 0;
    virtual void EnableExit() = 0;
    virtual void EnableUpdateAndExit() = 0;
    virtual void CheckDefaultSetting() = 0;
    virtual void StartCloseTimer() = 0;
    virtual void ExtendRebootWait() = 0;
    virtual void SetRunCompleted(bool completed) = 0;
    virtual void SetHourglass(bool on) = 0;
    virtual void RestoreFirewall() = 0;

    virtual RunSettings Settings() = 0;
    // What the run itself changes: read where the run needs it.
    virtual int RebootWait() = 0;
    virtual bool DefaultSettingRequested() = 0;
    // Sets the request and says whether it was set already.
    virtual bool RequestDefaultSetting() = 0;
};

} // namespace vxfarsend
