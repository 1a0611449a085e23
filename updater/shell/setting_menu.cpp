#include "platform/vcl/ini_file.h"
#include "updater/shell/vx_farsend.h"

using namespace vxfarsend;

// Written at once; a settings file that cannot be written raises its error and leaves the flag
// and the check mark as they were.
void TVXFarsend::Toggle(vcl::TMenuItem& item, std::atomic<bool>& flag, const char* key) {
    vcl::TIniFile settings(SettingsPath());
    const bool on = !flag;
    settings.WriteString("SETTING", key, on ? "ON" : "OFF");
    flag = on;
    item.SetChecked(on);
}

void TVXFarsend::SettingCFClick() {
    Toggle(SettingCF, CF_USB_Warning, "CF_USB_Warning");
}
void TVXFarsend::SettingFWClick() {
    Toggle(SettingFW, AutoOffFireWall, "AutoOffFireWall");
}
void TVXFarsend::SettingVVClick() {
    Toggle(SettingVV, VersionView_AfterExecution, "VersionView_AfterExecution");
}
void TVXFarsend::SettingRWClick() {
    Toggle(SettingRW, RebootWarning, "RebootWarning");
}
void TVXFarsend::SettingAUClick() {
    Toggle(SettingAU, AlwaysCPUUpdate, "AlwaysCPUUpdate");
}
void TVXFarsend::SettingBLClick() {
    Toggle(SettingBL, BKUPLOG, "BKUPLOG");
}

void TVXFarsend::VersionA1Click() {
    if (AboutBox)
        AboutBox->ShowModal();
}

void TVXFarsend::SFButtonClick() {
    if (!FilesS)
        return;
    FilesS->Show();
    FilesS->Update();
}
