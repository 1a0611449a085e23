#pragma once

#include "updater/worker/run_context.h"

#include <chrono>
#include <functional>
#include <string>

// Connecting to the device, unlocking its update command mode, and the complete reconnection.

namespace vxfarsend {

enum class ConnectResult {
    Connected,
    Refused,    // no login within the 5000 ms watchdog
    NoInternet, // InternetOpenA failed; nothing was attempted
};

// "Ftp Connect Failure" and the line that says why the connection failed.
void LogConnectFailure(RunContext& run);

// Closes both handles (internet first), each when open.
void CloseBothHandles(RunContext& run);
// Closes the connection handle; true when it was closed (a handle never opened counts as closed).
bool CloseConnection(RunContext& run);

// What to do after "g_lqlxj" or "c_tarvo" was refused; the text is the word, a full-width colon
// and "Error".
enum class RefusalAction { Fail, GoOn };
using RefusalHandler = std::function<RefusalAction(const std::string& failureText)>;

// Logs and shows the failure text; fails.
RefusalAction ReportRefusal(RunContext& run, const std::string& failureText);

} // namespace vxfarsend

// A new internet handle and a login on a side thread, given up after 5000 ms. Closes the run's
// handles and replaces them; an abandoned attempt that logs in later closes its own connection.
vxfarsend::ConnectResult ConnectWithWatchdog(vxfarsend::RunContext& run);

// Unless the mode is open: pauses, then "g_lqlxj" (must answer "200"), "c_tarvo" (must answer
// "500"), "f_QIGSX"; logs "/////Update command opened/////". False when a refusal failed it.
bool OpenCommandMode(vxfarsend::RunContext& run, std::chrono::milliseconds pause,
                     const vxfarsend::RefusalHandler& onRefused);
bool OpenCommandMode(vxfarsend::RunContext& run, std::chrono::milliseconds pause);

// Starts "arp -d" for the device and pauses 1000 ms; false after the "ARP cache clear" box.
bool ClearArpCache(vxfarsend::RunContext& run);

// Clears the ARP entry, drops the old connection, connects, unlocks and checks the identity.
// False after its own message; ends the run (fatal) when no internet handle can be had.
bool ReconnectDevice(vxfarsend::RunContext& run);
