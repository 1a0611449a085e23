/*
 * Builds the main window's model and reads its startup state. DesignComponents gives each control
 * its caption and default, ConnectHandlers ties events to the click methods, and the constructor
 * then overrides those defaults from the settings file, the parameter file and the update folder.
 * FormShow warns about attached devices and the firewall each time the window shows. CloseQuery
 * holds a close back while a worker runs so that WorkerEnded can finish it. The destructor and
 * EndProcess both hand the log to BackupLog.
 */
#include "updater/shell/vx_farsend.h"

#include "platform/vcl/application.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/sysutils.h"
#include "platform/win32/process_exit.h"
#include "updater/shell/address_box.h"
#include "updater/shell/cpu_file_version.h"
#include "updater/shell/host_network.h"
#include "updater/shell/operation_log.h"
#include "updater/shell/os_description.h"
#include "updater/shell/parameter_file.h"
#include "updater/shell/program.h"
#include "updater/shell/settings_switches.h"

using namespace vxfarsend;

namespace {

const char* const kCableWarning = "Please remove all cable and device that connected with VX-T4. \n"
                                  "\n"
                                  "\"CompactFlash\", \n"
                                  "\"USB Device Cable\", \n"
                                  "\"USB Memory\", \n"
                                  "\"RE-Vedozezi\"";

} // namespace

// Design first, then settings: DesignComponents disables CheckBox1 and hides SFButton, and the
// code below enables or shows them from the settings, so reversing the order would undo those
// choices.
TVXFarsend::TVXFarsend(FrontEnd* front_end) : vcl::TForm("VXFarsend"), frontEnd_(front_end) {
    DesignComponents();
    ConnectHandlers();
    const vcl::TIniFile settings(SettingsPath());
    ProgressBar.SetPosition(0);

    OsDescription = DescribeOs(QueryOsVersion());
    FirewallCapable = IsFirewallCapable(OsDescription) || firewall::Present();

    FillAddressBox(settings, IPHost);

    // Read before the title suffix is appended further down, so the caption ends as the settings
    // text plus the update folder's suffix; a missing key gives "VX UPDATE ".
    Label1.SetCaption(settings.ReadString("STARTUP", "VER", "VX UPDATE "));
    AppVersion = settings.ReadString("STARTUP", "Version", "X.X.X");
    Update();

    // The two switches read with SwitchOnOnlyIfOn are the ones whose fields start false; the rest
    // use SwitchOnUnlessOff and start true.
    AutoOffFireWall = SwitchOnOnlyIfOn(settings, "AutoOffFireWall");
    VersionView_AfterExecution = SwitchOnUnlessOff(settings, "VersionView_AfterExecution");
    RebootWarning = SwitchOnUnlessOff(settings, "RebootWarning");
    CF_USB_Warning = SwitchOnUnlessOff(settings, "CF_USB_Warning");
    AlwaysCPUUpdate = SwitchOnOnlyIfOn(settings, "AlwaysCPUUpdate");
    BKUPLOG = SwitchOnUnlessOff(settings, "BKUPLOG");
    DefaultSetCheckBoxEnabled = SwitchOnUnlessOff(settings, "DefaultSetCheckBoxEnabled");

    UserMode = ReadUserMode(settings);
    // Only turns the box on; with the switch off it stays disabled from the design pass, and
    // UPDATEClick disables it again for each run.
    if (DefaultSetCheckBoxEnabled)
        CheckBox1.SetEnabled(true);
    // Only the exact text "USER" hides the Setting menu; any other mode, an empty one included,
    // shows it with checkmarks copied from the switches, plus the Search Files button.
    if (UserMode == "USER") {
        SettingMenu.SetVisible(false);
    } else {
        SettingVV.SetChecked(VersionView_AfterExecution);
        SettingRW.SetChecked(RebootWarning);
        SettingCF.SetChecked(CF_USB_Warning);
        SettingFW.SetChecked(AutoOffFireWall);
        SettingAU.SetChecked(AlwaysCPUUpdate);
        SettingBL.SetChecked(BKUPLOG);
        SFButton.SetVisible(true);
    }

    // A bare file name, unlike SettingsPath and LogPath, which are built from the executable's own
    // path.
    const auto parameters = ReadParameterFile("VXFarsend.prm");
    if (!parameters) {
        vcl::Application.MessageBox("The \"prm\" file doesn't open it.", "error", vcl::MB_ICONSTOP);
        EndProcess(1);
        return; // only where a test intercepted the end
    }
    DeleteLogOnSuccess = parameters->DeleteLogOnSuccess;
    DefaultSettingRequested = parameters->DefaultSettingRequested;
    // The box starts with the parameter file's choice; UPDATEClick reads the box back into
    // DefaultSettingRequested, so what the operator leaves ticked is what the run uses.
    CheckBox1.SetChecked(DefaultSettingRequested);
    KOBDS.SetEnabled(false);

    const std::string current = vcl::GetCurrentDir();
    UpdateFolderPath = current + "/UPDATEFILES";
    const UpdateFilesTitle title = ReadUpdateFilesTitle(UpdateFolderPath);
    Label1.SetCaption(Label1.Caption() + title.suffix);
    UpdateFilesVersion = title.version;

    // BackupLog reads these two at exit; on the missing-parameter-file path above they keep their
    // field defaults.
    RunCompleted = true;
    StartDirectory = current;
}

TVXFarsend::~TVXFarsend() {
    BackupLogAtExit();
}

void TVXFarsend::EndProcess(int exit_code) {
    // The profile takes the device's allowance with it.
    FirewallProfile.reset();
    BackupLogAtExit();
    if (frontEnd_)
        frontEnd_->Ending(exit_code);
    win32::ExitProcess(static_cast<unsigned>(exit_code));
}

void TVXFarsend::BackupLogAtExit() {
    BackupLog(StartDirectory, RunCompleted, BKUPLOG);
}

// The settings file and the log sit beside the executable under its base name: dir/app.exe gives
// dir/app.ini and dir/app.log.
std::string TVXFarsend::SettingsPath() const {
    return vcl::ChangeFileExt(vcl::Application.ExeName(), ".ini");
}

std::string TVXFarsend::LogPath() const {
    return vcl::ChangeFileExt(vcl::Application.ExeName(), ".log");
}

void TVXFarsend::FormShow() {
    // Rereads the switch from the file instead of using the constructor's value, so the cable
    // warning follows what the file holds at each show; it comes before the firewall warning.
    CF_USB_Warning = SwitchOnUnlessOff(vcl::TIniFile(SettingsPath()), "CF_USB_Warning");
    if (CF_USB_Warning)
        vcl::Application.MessageBox(kCableWarning, "WARNING", vcl::MB_ICONWARNING);
    WarnIfFirewallOn(*this);
}

bool TVXFarsend::CloseQuery() {
    // The worker still uses this window's state: close once it has ended.
    if (runInProgress_) {
        // WorkerEnded clears runInProgress_ before it checks this flag and calls Close again, so
        // that second close passes the test above.
        closePending_ = true;
        return false;
    }
    return true;
}

void TVXFarsend::DesignComponents() {
    SetCaption("VXFarsend");
    Label1.SetFontBold(true);
    for (vcl::TLabel* label : {&Label2, &Label3}) {
        label->SetFontBold(true);
        label->SetFontColor(vcl::clRed);
    }
    Label2.SetCaption("Caution: Don't turn off the power or ");
    Label3.SetCaption("pull out the cable while executing !!");
    Label4.SetCaption("IP ADDRESS");
    Label5.SetCaption("VXT4 :");
    IPHost.SetText("IP Address");
    VBE.SetCaption("Version Before Execution:");
    KOBDS.SetEnabled(false);
    KOBDS.SetTabStop(false);
    VAE.SetCaption("Version After   Execution");
    VAE.SetVisible(false);
    VAE_C.SetCaption("(CPU Only)");
    VAE_C.SetVisible(false);
    KOADS.SetEnabled(false);
    KOADS.SetVisible(false);
    UPDATE.SetCaption("Update");
    EXIT.SetCaption("Exit");
    CheckBox1.SetCaption("Default Setting");
    CheckBox1.SetEnabled(false);
    Label8.SetCaption("DATA :");
    static const char* const hints[13] = {
        "CPU Update",    "K_FPGA Update", "R_FPGA Update",   "Web0 Update",       "Web1 Update",
        "Cursor Update", "Icon Update",   "Sdt Data Update", "Gamma Data Update", "Scene Data Update",
        "Logo Update",   "SIP Update",    "Font Update"};
    // Thirteen labels and thirteen hints, captioned 1 to 13 and greyed; UPDATEClick later rewrites
    // the hints of the first twelve only, so LD13 keeps "Font Update".
    for (std::size_t i = 0; i < LD.size(); ++i) {
        LD[i]->SetCaption(std::to_string(i + 1));
        LD[i]->SetFontColor(vcl::clGray);
        LD[i]->SetHint(hints[i]);
    }
    Label6.SetCaption("0%");
    Label7.SetCaption("100%");
    ProgressBar.SetMin(0);
    // A placeholder range; UPDATEClick resets Max to 1 plus the default-setting and log-deletion
    // units for each run.
    ProgressBar.SetMax(1);
    ProgressBar.SetStep(5);
    SFButton.SetCaption("Search Files");
    SFButton.SetVisible(false);

    FileMenu.SetCaption("File(&F)");
    CloseC1.SetCaption("Close(&C)");
    FileMenu.Items = {&CloseC1};
    HelpMenu.SetCaption("Help(&H)");
    WindowsFireWallHelp.SetCaption("Windows FireWall (WinXP,Vista)(&Z)");
    VersionA1.SetCaption("Version(&A)");
    HelpMenu.Items = {&WindowsFireWallHelp, &VersionA1};
    SettingMenu.SetCaption("Setting");
    SettingCF.SetCaption("CF USB Warning");
    SettingFW.SetCaption("Auto off WinFireWall");
    SettingVV.SetCaption("Version View After Execution");
    SettingRW.SetCaption("Reboot Warning");
    SettingAU.SetCaption("Always CPU Update");
    SettingBL.SetCaption("Buck Up LOG");
    SettingMenu.Items = {&SettingCF, &SettingFW, &SettingVV, &SettingRW, &SettingAU, &SettingBL};
    // Bindings::Menu turns each top-level item into one Qt menu in this order, and MenuItems does
    // the same for each Items list.
    MainMenu1.Items = {&FileMenu, &HelpMenu, &SettingMenu};

    // When enabled, each 100 ms tick calls Close, which CloseQuery turns into a pending close
    // while a run is going.
    Timer.SetInterval(100);
    Timer.SetEnabled(false);
}

void TVXFarsend::ConnectHandlers() {
    UPDATE.OnClick = [this] { UPDATEClick(); };
    EXIT.OnClick = [this] { EXITClick(); };
    IPHost.OnKeyDown = [this](int key) { IPHostKeyDown(key); };
    CloseC1.OnClick = [this] { CloseC1Click(); };
    WindowsFireWallHelp.OnClick = [this] { WindowsFireWallHelpClick(); };
    VersionA1.OnClick = [this] { VersionA1Click(); };
    SFButton.OnClick = [this] { SFButtonClick(); };
    SettingCF.OnClick = [this] { SettingCFClick(); };
    SettingFW.OnClick = [this] { SettingFWClick(); };
    SettingVV.OnClick = [this] { SettingVVClick(); };
    SettingRW.OnClick = [this] { SettingRWClick(); };
    SettingAU.OnClick = [this] { SettingAUClick(); };
    SettingBL.OnClick = [this] { SettingBLClick(); };
    Timer.OnTimer = [this] { TimerTimer(); };
}
