/*
 * Handles the host firewall around an update run and starts two helper commands.
 * PrepareFirewallForRun resets the form's firewall state, then either switches the firewall off
 * for the device address or refuses the run when it is on. RestoreFirewallAfterRun undoes the
 * switch only when that run made it, and LogFirewallProblem records why the firewall could not be
 * judged. These calls share state through the form's FirewallProfile, FirewallSwitchedOff and
 * FirewallProblem fields.
 */
#include "updater/shell/host_network.h"

#include "platform/vcl/application.h"
#include "platform/vcl/sysutils.h"
#include "platform/win32/spawn.h"
#include "updater/shell/vx_farsend.h"

#include <atomic>
#include <cstdio>

namespace vxfarsend {

const char* const kFirewallWarning =
    "Please turn off the setting when you have turned on the setting of \"Windows FireWall\".\n\n\n\n"
    "For more details are described to \"help\". ";

namespace {

// A firewall that cannot be judged does not stop a run; the operator hears of it once.
void WarnOnceOfDoubt(const std::string& problem) {
    // The flag is static and exchanged atomically, so across all callers and threads only the
    // first non-empty problem is printed during the process's lifetime.
    static std::atomic<bool> warned{false};
    if (!problem.empty() && !warned.exchange(true))
        std::fprintf(stderr, "VXFarsend: host firewall: %s; if uploads fail, see Help\n", problem.c_str());
}

std::string ProblemOf(const firewall::Profile& profile) {
    return profile ? profile->LastProblem() : std::string();
}

} // namespace

void WarnIfFirewallOn(const TVXFarsend& form) {
    if (!form.FirewallCapable)
        return;
    const firewall::Profile profile = firewall::GetProfile();
    if (firewall::IsOn(profile))
        vcl::Application.MessageBox(kFirewallWarning, "WARNING", vcl::MB_ICONWARNING);
    else
        WarnOnceOfDoubt(ProblemOf(profile));
}

bool PrepareFirewallForRun(TVXFarsend& form) {
    // These are cleared first so that a run returning early never carries an earlier run's switch
    // or problem into RestoreFirewallAfterRun or LogFirewallProblem.
    form.FirewallSwitchedOff = false;
    form.FirewallProblem.clear();
    if (!form.FirewallCapable)
        return true;
    form.FirewallProfile = firewall::GetProfile(form.IPHost.Text());
    if (form.AutoOffFireWall) {
        bool switched_off = false;
        firewall::SwitchOff(form.FirewallProfile, switched_off);
        form.FirewallSwitchedOff = switched_off;
        form.FirewallProblem = ProblemOf(form.FirewallProfile);
        return true;
    }
    if (firewall::IsOn(form.FirewallProfile)) {
        vcl::Application.MessageBox(kFirewallWarning, "WARNING", vcl::MB_ICONWARNING);
        return false;
    }
    form.FirewallProblem = ProblemOf(form.FirewallProfile);
    WarnOnceOfDoubt(form.FirewallProblem);
    return true;
}

void LogFirewallProblem(TVXFarsend& form) {
    if (!form.FirewallProblem.empty())
        form.WriteLogLine("Host firewall : " + form.FirewallProblem);
}

void RestoreFirewallAfterRun(TVXFarsend& form) {
    // All three must still hold, so if the auto-off setting was cleared after the switch, the
    // firewall is left as it is.
    if (!form.FirewallSwitchedOff || !form.FirewallCapable || !form.AutoOffFireWall)
        return;
    if (!firewall::Restore(form.FirewallProfile))
        std::fprintf(stderr, "VXFarsend: host firewall: the allowance for the device was not removed: %s\n",
                     ProblemOf(form.FirewallProfile).c_str());
}

bool StartArpClear(const std::string& address) {
    return win32::StartHidden({"ip", "neigh", "flush", "to", address});
}

bool OpenHelpPage(const std::string& current_directory) {
    const std::string page = current_directory + "/HELP/HelpE.htm";
    return vcl::FileExists(page) && win32::StartHidden({"xdg-open", page});
}

} // namespace vxfarsend
