#pragma once

#include <QHostAddress>
#include <QString>
#include <utility>

namespace firewall {

// What a backend makes of its rules for a new inbound TCP connection from the device.
enum class Judgement { Admits, Blocks, CannotTell };

// Whether a rule's matches hold for the connection.
enum class Match { Yes, No, Maybe };

inline Match Not(Match m) {
    return m == Match::Yes ? Match::No : m == Match::No ? Match::Yes : Match::Maybe;
}

inline Match And(Match a, Match b) {
    if (a == Match::No || b == Match::No)
        return Match::No;
    return a == Match::Yes && b == Match::Yes ? Match::Yes : Match::Maybe;
}

// An address or an address/prefix as the rules write them; an address alone is one host. A null
// address when the text is neither.
inline std::pair<QHostAddress, int> ParseSubnet(const QString& text) {
    return QHostAddress::parseSubnet(text.contains('/') ? text : text + "/32");
}

} // namespace firewall
