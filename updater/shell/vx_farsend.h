#pragma once

#include "platform/firewall/firewall.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/form.h"
#include "platform/vcl/timer.h"

#include <array>
#include <atomic>
#include <ctime>
#include <string>

namespace vxfarsend {
class FrontEnd;
struct RunOutcome;
} // namespace vxfarsend

// The main window: the address box, the Update command, the run's progress, and the state that
// the Update command and the worker share. The worker sees it only through RunWindow
// (ProgressReports), whose changes to the controls run on the main thread.
class TVXFarsend : public vcl::TForm {
public:
    // Reads the settings and parameter files; a missing parameter file ends the process with
    // exit code 1 after its box. The front end, when given, has the last word on a fatal path.
    explicit TVXFarsend(vxfarsend::FrontEnd* front_end = nullptr);
    // Appends the log of an unfinished run to the backup file.
    ~TVXFarsend() override;

    // The form's components, under their design names.
    vcl::TLabel Label1{"Label1"};
    vcl::TLabel Label2{"Label2"};
    vcl::TLabel Label3{"Label3"};
    vcl::TLabel Label4{"Label4"};
    vcl::TLabel Label5{"Label5"};
    vcl::TComboBox IPHost{"IPHost"};
    vcl::TLabel VBE{"VBE"};
    vcl::TEdit KOBDS{"KOBDS"};
    vcl::TLabel VAE{"VAE"};
    vcl::TLabel VAE_C{"VAE_C"};
    vcl::TEdit KOADS{"KOADS"};
    vcl::TButton UPDATE{"UPDATE"};
    vcl::TButton EXIT{"EXIT"};
    vcl::TCheckBox CheckBox1{"CheckBox1"};
    vcl::TLabel Label8{"Label8"};
    vcl::TLabel LD1{"LD1"}, LD2{"LD2"}, LD3{"LD3"}, LD4{"LD4"}, LD5{"LD5"}, LD6{"LD6"}, LD7{"LD7"},
        LD8{"LD8"}, LD9{"LD9"}, LD10{"LD10"}, LD11{"LD11"}, LD12{"LD12"}, LD13{"LD13"};
    // LD1 to LD13 in category order.
    const std::array<vcl::TLabel*, 13> LD{&LD1, &LD2, &LD3,  &LD4,  &LD5,  &LD6, &LD7,
                                          &LD8, &LD9, &LD10, &LD11, &LD12, &LD13};
    vcl::TLabel Label6{"Label6"};
    vcl::TLabel Label7{"Label7"};
    vcl::TProgressBar ProgressBar{"ProgressBar"};
    vcl::TStatusBar StatusBar{"StatusBar"};
    vcl::TButton SFButton{"SFButton"};
    vcl::TImage Image1{"Image1"};
    vcl::TMainMenu MainMenu1{"MainMenu1"};
    vcl::TMenuItem FileMenu{"FileMenu"};
    vcl::TMenuItem CloseC1{"CloseC1"};
    vcl::TMenuItem HelpMenu{"HelpMenu"};
    vcl::TMenuItem WindowsFireWallHelp{"WindowsFireWallHelp"};
    vcl::TMenuItem VersionA1{"VersionA1"};
    vcl::TMenuItem SettingMenu{"SettingMenu"};
    vcl::TMenuItem SettingCF{"SettingCF"};
    vcl::TMenuItem SettingFW{"SettingFW"};
    vcl::TMenuItem SettingVV{"SettingVV"};
    vcl::TMenuItem SettingRW{"SettingRW"};
    vcl::TMenuItem SettingAU{"SettingAU"};
    vcl::TMenuItem SettingBL{"SettingBL"};
    vcl::TTimer Timer;

    // Event handlers; the constructor connects them to their components.
    void UPDATEClick();
    void IPHostKeyDown(int key);
    void EXITClick();
    void CloseC1Click();
    void TimerTimer();
    void VersionA1Click();
    void SFButtonClick();
    void WindowsFireWallHelpClick();
    void SettingCFClick();
    void SettingFWClick();
    void SettingVVClick();
    void SettingRWClick();
    void SettingAUClick();
    void SettingBLClick();

    // Read once by the constructor: folders, host, version texts and user mode.
    std::string StartDirectory;
    std::string UpdateFolderPath;
    std::string OsDescription;
    bool FirewallCapable = false;
    std::string AppVersion;
    std::string UpdateFilesVersion = "None";
    std::string UserMode;

    // Settings switches; the Setting menu changes them while a run may read them.
    std::atomic<bool> AutoOffFireWall{false};
    std::atomic<bool> VersionView_AfterExecution{true};
    std::atomic<bool> RebootWarning{true};
    std::atomic<bool> CF_USB_Warning{true};
    std::atomic<bool> AlwaysCPUUpdate{false};
    std::atomic<bool> BKUPLOG{true};
    std::atomic<bool> DefaultSetCheckBoxEnabled{true};

    // Run state: set by Update, read and changed by the worker through its RunWindow.
    std::atomic<bool> DefaultSettingRequested{false};
    std::atomic<bool> DeleteLogOnSuccess{true};
    std::atomic<bool> RunCompleted{true};
    std::atomic<int> RebootWait{100};
    firewall::Profile FirewallProfile;
    std::atomic<bool> FirewallSwitchedOff{false};
    // Why the firewall could not be read or changed at the last Update, for the run's log.
    std::string FirewallProblem;

    // Set by the program before the event loop: the device's FTP port (21, another for simulated
    // devices) and the forms that the menu and the "Search Files" button show.
    int FtpPort = 21;
    vcl::TForm* AboutBox = nullptr;
    vcl::TForm* FilesS = nullptr;

    // The program's files: the settings file (".ini"), the log (".log") and its line writer, which
    // appends one line and CR LF and after two failed tries shows the log box and returns false.
    std::string SettingsPath() const;
    std::string LogPath() const;
    bool WriteLogLine(const std::string& text);

    // How a run ends, for the front ends: whether a worker started by Update is still running,
    // the signal of its end, and the end of the program on a fatal path.
    bool RunInProgress() const { return runInProgress_; }
    // Emitted on the main thread when the worker has ended, unless it ended the program.
    vcl::Signal RunEnded;

    // The end of a fatal path, on the main thread with no box open: the firewall lets go of the
    // device, the log of an unfinished run is backed up, the front end writes its last, and the
    // process ends with `exit_code`. Returns only where a test intercepts the end.
    void EndProcess(int exit_code);

protected:
    void FormShow() override;
    bool CloseQuery() override;

private:
    void DesignComponents();
    void ConnectHandlers();
    bool StartLog(const std::tm& started);
    void ReturnToIdle();
    void StartWorker();
    void WorkerEnded(vxfarsend::RunOutcome outcome);
    void Toggle(vcl::TMenuItem& item, std::atomic<bool>& flag, const char* key);
    void BackupLogAtExit();

    vxfarsend::FrontEnd* const frontEnd_;
    bool runInProgress_ = false;
    bool closePending_ = false;
};
