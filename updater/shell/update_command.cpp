#include "platform/vcl/application.h"
#include "platform/vcl/sysutils.h"
#include "platform/win32/clock.h"
#include "updater/shell/host_network.h"
#include "updater/shell/operation_log.h"
#include "updater/shell/platform_run_services.h"
#include "updater/shell/progress_reports.h"
#include "updater/shell/vx_farsend.h"
#include "updater/worker/progress_units.h"
#include "updater/worker/update_files.h"

#include <ctime>

using namespace vxfarsend;

void TVXFarsend::UPDATEClick() {
    // Enter in the address box reaches here until the worker disables the box; one run at a time.
    if (runInProgress_ || !UPDATE.Enabled())
        return;
    const std::time_t now = std::time(nullptr);
    std::tm started{};
    localtime_r(&now, &started);

    RebootWait = 100;
    VAE.SetVisible(false);
    VAE_C.SetVisible(false);
    KOADS.SetVisible(false);
    static const char* const hints[12] = {"CPU Update",        "K_FPGA Update",   "R_FPGA Update",
                                          "WEB0 Update",       "WEB1 Update",     "Cursor Update",
                                          "Icon Update",       "Sdt Data Update", "Gamma Data Update",
                                          "Scene Data Update", "Logo Update",     "SIP Update"};
    for (std::size_t i = 0; i < 12; ++i)
        LD[i]->SetHint(hints[i]);

    UPDATE.SetEnabled(false);
    EXIT.SetEnabled(false);
    CheckBox1.SetEnabled(false);
    DefaultSettingRequested = CheckBox1.Checked();

    ProgressBar.SetPosition(0);
    ProgressBar.SetMax(1);
    if (DefaultSettingRequested)
        ProgressBar.SetMax(ProgressBar.Max() + kDefaultSettingUnits);
    if (DeleteLogOnSuccess)
        ProgressBar.SetMax(ProgressBar.Max() + kLogDeletionUnits);

    if (!PrepareFirewallForRun(*this)) {
        ReturnToIdle();
        return;
    }
    if (!StartLog(started)) {
        vcl::Application.MessageBox("Logfile : The file doesn't open it.", "error", vcl::MB_ICONSTOP);
        ReturnToIdle();
        return;
    }
    LogFirewallProblem(*this);
    StatusBar.SetSimpleText("ARP cache clear ...");
    if (!StartArpClear(IPHost.Text())) {
        vcl::Application.MessageBox("ARP cache clear : failed.", "error", vcl::MB_ICONSTOP);
        ReturnToIdle();
        return;
    }
    win32::Sleep(1000);
    StartWorker();
}

bool TVXFarsend::StartLog(const std::tm& started) {
    if (!CreateLogWithBanner(LogPath()))
        return false;
    // A failing line shows its own box; the run still starts.
    for (int i = 0; i < 4; ++i)
        WriteLogLine("");
    WriteLogLine(StartTimeLine(started));
    WriteLogLine("");
    WriteLogLine("");
    return true;
}

bool TVXFarsend::WriteLogLine(const std::string& text) {
    return AppendLogLine(LogPath(), text);
}

// A refused run: the buttons come back, the check box stays disabled. A firewall switched off
// for the run is switched on again, since no worker will restore it.
void TVXFarsend::ReturnToIdle() {
    RestoreFirewallAfterRun(*this);
    FirewallSwitchedOff = false;
    UPDATE.SetEnabled(true);
    EXIT.SetEnabled(true);
}

void TVXFarsend::StartWorker() {
    auto services = std::make_shared<PlatformRunServices>();
    auto* worker = new UpdateFiles(std::make_unique<ProgressReports>(*this, services), services);
    worker->FreeOnTerminate = true;
    worker->OnTerminate = [this, worker] { WorkerEnded(worker->TakeOutcome()); };
    runInProgress_ = true;
    worker->Resume();
}

// On the main thread once the worker's thread is done: a fatal run ends the program here, every
// other run leaves the window to the operator.
void TVXFarsend::WorkerEnded(RunOutcome outcome) {
    runInProgress_ = false;
    if (outcome.end == RunOutcome::End::Fatal) {
        EndProcess(outcome.exitCode);
        return;
    }
    RunEnded.Emit();
    if (closePending_) {
        closePending_ = false;
        Close();
    }
}

void TVXFarsend::IPHostKeyDown(int key) {
    if (key == vcl::VK_RETURN)
        UPDATEClick();
}

void TVXFarsend::EXITClick() {
    Close();
}

void TVXFarsend::CloseC1Click() {
    Close();
}

// While the worker is still ending, the close waits for it (CloseQuery).
void TVXFarsend::TimerTimer() {
    Close();
}

void TVXFarsend::WindowsFireWallHelpClick() {
    StatusBar.SetSimpleText("Open \"Help File\"");
    if (!OpenHelpPage(vcl::GetCurrentDir()))
        vcl::Application.MessageBox("Browser Error\x81\x46"
                                    "Cannot Open Web Browser",
                                    "Error", vcl::MB_ICONSTOP);
}
