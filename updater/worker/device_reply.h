#pragma once

#include <string>
#include <string_view>

// How the worker judges the device's replies and reads its identity answer to "r_inf".

// True when the first three characters of both texts agree; a text that ends early reads as NUL
// there, so "2" never has the code "200".
bool ReplyHasCode(std::string_view reply, std::string_view code);

namespace vxfarsend {

// The identity answer is accepted when it has the code "123" and holds the family prefix "VX".
bool IdentityAccepted(std::string_view reply);

// The identity text: the reply from its first "VX", at most 31 characters; empty without "VX".
std::string IdentityText(std::string_view reply);

// The camera-head code: the 4 characters standing 34 characters after the first "VX" of the whole
// reply. A reply that ends before gives what there is (and so never a known code).
std::string CameraHeadCode(std::string_view reply);

// The installed-build token: the 6 characters after the third "." of the identity text; empty when
// the text has fewer than three dots, so that it matches no file name.
std::string InstalledBuildToken(std::string_view identity);

// The log's context line after a failed step: what the device answered to the command (its first
// reply line), or that nothing came back.
std::string AnsweredContext(std::string_view command, std::string_view reply);
// The context line of a command that got no answer before the watchdog gave up on it.
std::string NoAnswerContext(std::string_view command, long long waitedMs);

} // namespace vxfarsend
