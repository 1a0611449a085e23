#include "updater/shell/host_network.h"

#include "platform/vcl/application.h"
#include "platform/vcl/sysutils.h"
#include "platform/win32/spawn.h"
#include "updater/shell/vx_farsend.h"

const char* const kFirewallWarning =
    "Please turn off the setting when you have turned on the setting of \"Windows FireWall\".\n\n\n\n"
    "For more details are described to \"help\". ";

void WarnIfFirewallOn(const TVXFarsend& form) {
    if (form.FirewallCapable && firewall::IsOn(firewall::GetProfile()))
        vcl::Application.MessageBox(kFirewallWarning, "WARNING", vcl::MB_ICONWARNING);
}

bool PrepareFirewallForRun(TVXFarsend& form) {
    form.FirewallSwitchedOff = false;
    if (!form.FirewallCapable)
        return true;
    form.FirewallProfile = firewall::GetProfile();
    if (form.AutoOffFireWall) {
        bool switched_off = false;
        firewall::SwitchOff(form.FirewallProfile, switched_off);
        form.FirewallSwitchedOff = switched_off;
        return true;
    }
    if (firewall::IsOn(form.FirewallProfile)) {
        vcl::Application.MessageBox(kFirewallWarning, "WARNING", vcl::MB_ICONWARNING);
        return false;
    }
    return true;
}

void RestoreFirewallAfterRun(TVXFarsend& form) {
    if (form.FirewallSwitchedOff && form.FirewallCapable && form.AutoOffFireWall)
        firewall::Restore(form.FirewallProfile);
}

bool StartArpClear(const std::string& address) {
    return win32::StartHidden({"ip", "neigh", "flush", "to", address});
}

bool OpenHelpPage(const std::string& current_directory) {
    const std::string page = current_directory + "/HELP/HelpE.htm";
    return vcl::FileExists(page) && win32::StartHidden({"xdg-open", page});
}
