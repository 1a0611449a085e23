/*
 * Turns the worker's progress calls into changes on the main form. Each method that touches a
 * control hands a lambda to OnMainThread. Values read there, such as the progress position or the
 * address text, go into locals the lambda captures by reference and are returned after
 * OnMainThread comes back. Fixed status texts come from kStatusLines, looked up by RunStatus
 * number. Settings, RebootWait and the default-setting calls read form fields directly.
 */
#include "updater/shell/progress_reports.h"

#include "updater/shell/host_network.h"
#include "updater/shell/vx_farsend.h"

namespace vxfarsend {

namespace {

using namespace std::chrono_literals;

constexpr auto kArpPause = 1000ms;

// btnFace also resets the status bar colour to the button face, and repaint forces a form update
// after the text is set.
struct StatusLine {
    RunStatus status;
    const char* text;
    bool btnFace = false;
    bool repaint = false;
};

// In the order of RunStatus.
constexpr StatusLine kStatusLines[] = {
    {RunStatus::Connecting, "Connecting ftp Server ", true},
    {RunStatus::Connected, "Connected ftp Server ", true},
    {RunStatus::ConnectedAgain, "Connected ftp Server."},
    {RunStatus::ConnectedReconnect, "Connected ftp Server ", true},
    {RunStatus::SearchingServer, "Search ftp Server "},
    {RunStatus::UpdateFailed, "Update Failed"},
    {RunStatus::CpuUpdating, "Now CPU Updating...", true, true},
    {RunStatus::Transmitting, "Transmitting Of Data"},
    {RunStatus::Retrying, "UpdateMiss!! Now we reconnect and retry it."},
    {RunStatus::Converting, "Now... Comverting to New Flash Data "},
    {RunStatus::DefaultSetting, "Now Default Set..."},
    {RunStatus::RunFinished, "Finished Update. ", true},
    {RunStatus::UpdateFinished, "Update Finished!"},
};

// Checked at compile time, so a reordered or missing entry fails the build instead of showing the
// wrong text.
constexpr bool InStatusOrder() {
    for (std::size_t i = 0; i < std::size(kStatusLines); ++i)
        if (static_cast<std::size_t>(kStatusLines[i].status) != i)
            return false;
    return true;
}
static_assert(InStatusOrder(), "kStatusLines[i] is the line of the RunStatus numbered i");

} // namespace

ProgressReports::ProgressReports(TVXFarsend& form, std::shared_ptr<RunServices> services)
    : form_(form), services_(std::move(services)) {}

void ProgressReports::Status(const std::string& text, bool btnFace, bool repaint) {
    OnMainThread([&] {
        form_.StatusBar.SetSimpleText(text);
        if (btnFace)
            form_.StatusBar.SetColor(vcl::clBtnFace);
        if (repaint)
            form_.Update();
    });
}

void ProgressReports::Show(RunStatus status) {
    // Indexes directly by the enum number, relying on the static_assert. For example, Retrying,
    // the ninth entry, sits at index 8.
    const auto& line = kStatusLines[static_cast<std::size_t>(status)];
    Status(line.text, line.btnFace, line.repaint);
}

void ProgressReports::ShowTransmittingFile(int fileIndex) {
    // fileIndex counts from zero and the shown number from one, so index 0 shows "Transmitting Of
    // Data1".
    Status("Transmitting Of Data" + std::to_string(fileIndex + 1));
}
void ProgressReports::ShowStatus(const std::string& text) {
    Status(text);
}

void ProgressReports::ShowRunFailed() {
    OnMainThread([&] {
        form_.StatusBar.SetSimpleText(
            "Update Failed : Please press \"exit\" button. Then Restart VX-T4 and this update application.");
        form_.StatusBar.SetColor(vcl::clRed);
    });
}

void ProgressReports::ShowApplying(Category category, int sipFile) {
    // SIP files get a numbered text, like transmission does. Every other category uses its catalog
    // applying text.
    if (category == Category::SIP)
        Status("Updating Of Data" + std::to_string(sipFile + 1));
    else
        Status(InfoOf(category).applyingStatus);
}

void ProgressReports::ShowIdentityBefore(const std::string& identity) {
    OnMainThread([&] {
        form_.KOBDS.SetText(identity);
        form_.Update();
        form_.StatusBar.SetSimpleText("Now Searching UpDate Files");
    });
}

void ProgressReports::ShowIdentityAfter(const std::string& identity) {
    OnMainThread([&] {
        form_.KOADS.SetText(identity);
        form_.Update();
        form_.VAE.SetVisible(true);
        form_.VAE_C.SetVisible(true);
        form_.KOADS.SetVisible(true);
    });
}

void ProgressReports::ShowRebootCountdown() {
    OnMainThread([&] {
        // Each call shows the remaining seconds, steps the bar only on odd counts and counts down
        // by one. From 60 down to 1, the bar steps 30 times.
        const int seconds = form_.RebootWait;
        form_.StatusBar.SetSimpleText("Now Updating. Please Wait " + std::to_string(seconds) +
                                      " sec. Then this update program will be restarted.");
        if (seconds % 2 != 0)
            form_.ProgressBar.StepIt();
        form_.RebootWait = seconds - 1;
    });
}

bool ProgressReports::ClearArpCacheWithStatus(const std::string& address) {
    bool started = false;
    OnMainThread([&] {
        form_.StatusBar.SetSimpleText("ARP cache clear ...");
        // The start and the one-second pause both run inside the main-thread lambda. On failure,
        // the error box shows and Update and Exit are enabled again.
        started = services_->StartArpClear(address);
        if (started) {
            services_->Sleep(kArpPause);
            return;
        }
        services_->MessageBox("ARP cache clear : failed.", "error", kBoxError);
        form_.UPDATE.SetEnabled(true);
        form_.EXIT.SetEnabled(true);
    });
    return started;
}

void ProgressReports::MarkCategoryActive(Category category) {
    OnMainThread([&] {
        // LD is indexed by Index(category). Bold marks the active category until MarkCategoryDone
        // clears it.
        form_.LD[Index(category)]->SetFontBold(true);
        form_.Update();
    });
}

void ProgressReports::MarkCategoryDone(Category category) {
    OnMainThread([&] {
        form_.LD[Index(category)]->SetFontBold(false);
        form_.Update();
    });
}

void ProgressReports::MarkEnabledCategories(const std::array<bool, kCategoryCount>& enabled) {
    OnMainThread([&] {
        for (int i = 0; i < kCategoryCount; ++i) {
            // Only enabled categories turn blue; the others keep their colour.
            if (enabled[i])
                form_.LD[i]->SetFontColor(vcl::clBlue);
        }
        form_.Update();
    });
}

void ProgressReports::AddToMaximum(int units) {
    // Adds to the current maximum instead of setting it, so calls accumulate: adding 100 and then
    // 50 raises the maximum by 150.
    OnMainThread([&] { form_.ProgressBar.SetMax(form_.ProgressBar.Max() + units); });
}
void ProgressReports::StepBy(int units) {
    OnMainThread([&] { form_.ProgressBar.StepBy(units); });
}
void ProgressReports::StepOnce() {
    OnMainThread([&] { form_.ProgressBar.StepIt(); });
}
void ProgressReports::StepToEnd() {
    // Steps by the gap between the maximum and the position, for example 40 at position 60 of 100,
    // which lands exactly on the maximum.
    OnMainThread([&] { form_.ProgressBar.StepBy(form_.ProgressBar.Max() - form_.ProgressBar.Position()); });
}
int ProgressReports::SaveProgress() {
    int position = 0;
    // Read inside the main-thread lambda and returned after OnMainThread comes back.
    OnMainThread([&] { position = form_.ProgressBar.Position(); });
    return position;
}
void ProgressReports::RestoreProgress(int position) {
    OnMainThread([&] { form_.ProgressBar.SetPosition(position); });
}

std::string ProgressReports::TakeHostAddress() {
    std::string address;
    OnMainThread([&] { address = form_.IPHost.Text(); });
    return address;
}

void ProgressReports::EnableControls() {
    OnMainThread([&] {
        form_.UPDATE.SetEnabled(true);
        form_.EXIT.SetEnabled(true);
        form_.IPHost.SetEnabled(true);
    });
}
void ProgressReports::DisableHostBox() {
    OnMainThread([&] { form_.IPHost.SetEnabled(false); });
}
void ProgressReports::EnableExit() {
    OnMainThread([&] { form_.EXIT.SetEnabled(true); });
}
void ProgressReports::EnableUpdateAndExit() {
    OnMainThread([&] {
        form_.UPDATE.SetEnabled(true);
        form_.EXIT.SetEnabled(true);
    });
}
void ProgressReports::CheckDefaultSetting() {
    OnMainThread([&] {
        form_.CheckBox1.SetChecked(true);
        form_.Update();
    });
}
void ProgressReports::StartCloseTimer() {
    OnMainThread([&] { form_.Timer.SetEnabled(true); });
}
void ProgressReports::ExtendRebootWait() {
    // Adds 60 to the countdown that ShowRebootCountdown lowers by one per call.
    OnMainThread([&] { form_.RebootWait += 60; });
}
void ProgressReports::SetRunCompleted(bool completed) {
    OnMainThread([&] { form_.RunCompleted = completed; });
}
void ProgressReports::SetHourglass(bool on) {
    OnMainThread([&] { vcl::Screen.SetCursor(on ? vcl::crHourGlass : vcl::crDefault); });
}
void ProgressReports::RestoreFirewall() {
    OnMainThread([&] { RestoreFirewallAfterRun(form_); });
}

RunSettings ProgressReports::Settings() {
    // Reads form fields directly, not through OnMainThread. The two paths come from the form's own
    // methods.
    return {.ftpPort = form_.FtpPort,
            .settingsPath = form_.SettingsPath(),
            .logPath = form_.LogPath(),
            .updateFilesVersion = form_.UpdateFilesVersion,
            .rebootWarning = form_.RebootWarning,
            .versionViewAfterExecution = form_.VersionView_AfterExecution,
            .alwaysCpuUpdate = form_.AlwaysCPUUpdate,
            .deleteLogOnSuccess = form_.DeleteLogOnSuccess,
            .firewallSwitchedOff = form_.FirewallSwitchedOff};
}
int ProgressReports::RebootWait() {
    return form_.RebootWait;
}
bool ProgressReports::DefaultSettingRequested() {
    return form_.DefaultSettingRequested;
}
bool ProgressReports::RequestDefaultSetting() {
    // exchange sets the flag and returns its old value, so only the first caller while the flag is
    // clear gets false.
    return form_.DefaultSettingRequested.exchange(true);
}

} // namespace vxfarsend
