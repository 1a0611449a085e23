#pragma once

#include "platform/firewall/judgement.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QString>
#include <optional>
#include <vector>

namespace firewall::nft {

using firewall::Judgement;

// A base chain on the input hook, as nft names it in commands.
struct InputChain {
    QString family;
    QString table;
    QString name;
};

struct Verdict {
    Judgement judgement = Judgement::Admits;
    // The input chains whose outcome is not "accept": where an allowance must go first.
    std::vector<InputChain> closed;
    // For CannotTell: the first rule that could not be judged, in nft's words.
    QString doubt;
};

// Follows a new inbound TCP connection from `device` (an IPv4 address; nullopt when not known
// yet) to an ephemeral local port through every input chain of the ruleset (the "nftables"
// array of `nft -j list ruleset`). The connection is blocked when any chain drops or rejects it;
// a rule whose match depends on what is not known (an unknown device, an unfamiliar expression)
// and whose verdict would change the outcome makes the answer CannotTell.
Verdict JudgeNewTcp(const QJsonArray& ruleset, const std::optional<QHostAddress>& device);

} // namespace firewall::nft
