#pragma once

#include "platform/firewall/firewall.h"

#include <string>

class TVXFarsend;

namespace vxfarsend {

// The firewall warning's text, shown when the window opens and when Update refuses a run.
extern const char* const kFirewallWarning;

// Shows the firewall warning when the host firewall is handled here and is on.
void WarnIfFirewallOn(const TVXFarsend& form);

// Before a run: switches the firewall off for the device in the address box when so set, or warns
// and returns false when it is on. A firewall that cannot be read or changed lets the run go on;
// why is kept in FirewallProblem.
bool PrepareFirewallForRun(TVXFarsend& form);

// Writes FirewallProblem to the run's log, when there is one.
void LogFirewallProblem(TVXFarsend& form);

// After a run: switches the firewall on again when this run switched it off. Main thread.
void RestoreFirewallAfterRun(TVXFarsend& form);

// Starts "ip neigh flush to ADDRESS", hidden, without a shell: the address is one argument,
// unchanged. False only when the command could not be started.
bool StartArpClear(const std::string& address);

// Opens "HELP/HelpE.htm" under the current folder with the desktop's browser; false when the
// page or the browser is missing.
bool OpenHelpPage(const std::string& current_directory);

} // namespace vxfarsend
