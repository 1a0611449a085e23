#pragma once

#include "updater/worker/run_context.h"

#include <string>
#include <string_view>

// One line on the control connection and its reply, in the three ways the run sends them.

// "EXCM " + word, first on a watchdog thread (waited 60000 ms), then again on the caller's thread;
// the reply to the second sending and its length, or -1 with the "FTP error : " box when the
// first exchange failed, got a reply shorter than a code, or did not end in time.
int SendDeviceCommand(vxfarsend::RunContext& run, std::string_view word, std::string& reply);

namespace vxfarsend {

// The server's last reply to a call of the calling thread (all its lines); empty when that call got
// none.
std::string LastReply();

// How often GoToRoot climbs at most.
inline constexpr int kMostCdupSteps = 32;

} // namespace vxfarsend

// A plain FTP command, sent once on the caller's thread; the reply's length.
int SendFtpCommand(vxfarsend::RunContext& run, std::string_view line, std::string& reply);

// "CDUP" while the device answers "200" (at most kMostCdupSteps times), then "PWD", which must
// answer "257" (else the "EROOR:CD to Root" box; the caller goes on).
void GoToRoot(vxfarsend::RunContext& run);

// "EXCM u_soft" for the firmware on a thread of its own, nothing logged or judged; waited at
// most 10000 ms, then left to itself since the device restarts. False when no thread could be
// started for it: the command was never sent.
bool SendApplyCommandDetached(vxfarsend::RunContext& run);
