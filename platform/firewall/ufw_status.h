#pragma once

#include "platform/firewall/judgement.h"

#include <QHostAddress>
#include <optional>
#include <string>
#include <vector>

namespace firewall::ufw {

// One line of the rule table of `ufw status verbose`, columns as printed.
struct Rule {
    std::string to;
    std::string action;
    std::string from;
    std::string comment;
};

struct Status {
    bool active = false;
    // "deny", "reject" or "allow"
    std::string defaultIncoming;
    std::vector<Rule> rules;
};

// Reads the output of `ufw status verbose`; nullopt when it is not that.
std::optional<Status> ParseStatus(const std::string& text);

struct Verdict {
    Judgement judgement = Judgement::Admits;
    // For CannotTell: the rule that could not be judged, as printed.
    std::string doubt;
};

// Follows a new inbound TCP connection from `device` (nullopt when not known yet) to an ephemeral
// local port through the rules in order, then the default incoming policy. ufw accepts all of
// loopback before its rules.
Verdict JudgeNewTcp(const Status& status, const std::optional<QHostAddress>& device);

} // namespace firewall::ufw
