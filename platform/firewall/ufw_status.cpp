/*
 * Parses `ufw status verbose` into its active flag, default incoming policy and rule table, then
 * judges whether a new incoming TCP connection from the device would get in. Judge walks the rules
 * in order, lets the first matching rule decide, and falls back to the default policy. A rule that
 * only may match forces a look at the rules after it. The verdict stays open when the two outcomes
 * differ.
 */
#include "platform/firewall/ufw_status.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace firewall::ufw {

namespace {

QStringList Columns(const QString& line) {
    // Columns are split on two or more spaces, so a single space inside a column, as in "ALLOW
    // IN", is kept.
    static const QRegularExpression gap(" {2,}");
    return line.trimmed().split(gap, Qt::SkipEmptyParts);
}

// The "To" column: only a rule for every local port admits or blocks the ephemeral data port.
Match MatchTo(const std::string& to) {
    if (to == "Anywhere")
        return Match::Yes;
    if (to.starts_with("Anywhere on "))
        return Match::Maybe;
    // A local address of this host may be the one the device connects to; anything else names
    // ports (numbers, ranges, application profiles).
    const QString text = QString::fromStdString(to);
    // A null address from ParseSubnet means the text names ports, which never match.
    return ParseSubnet(text).first.isNull() ? Match::No : Match::Maybe;
}

Match MatchFrom(const std::string& from, const std::optional<QHostAddress>& device) {
    if (from == "Anywhere")
        return Match::Yes;
    // With the device unknown, any source other than Anywhere may or may not cover it.
    if (!device)
        return Match::Maybe;
    const QString text = QString::fromStdString(from);
    const std::pair<QHostAddress, int> subnet = ParseSubnet(text);
    if (subnet.first.isNull())
        return Match::Maybe;
    return device->isInSubnet(subnet.first, subnet.second) ? Match::Yes : Match::No;
}

class Judge {
public:
    Judge(const Status& status, const std::optional<QHostAddress>& device)
        : status_(status), device_(device) {}

    Verdict Run() {
        Verdict verdict;
        verdict.judgement = From(0);
        if (verdict.judgement == Judgement::CannotTell)
            verdict.doubt = doubt_;
        return verdict;
    }

private:
    Judgement From(std::size_t index) {
        if (index >= status_.rules.size())
            return status_.defaultIncoming == "allow" ? Judgement::Admits : Judgement::Blocks;
        const Rule& rule = status_.rules[index];
        // Outgoing, forwarded and IPv6 rules do not affect an incoming IPv4 connection, so they
        // are skipped.
        const bool incoming = rule.action.find("OUT") == std::string::npos &&
                              rule.action.find("FWD") == std::string::npos &&
                              rule.to.find("(v6)") == std::string::npos;
        if (!incoming)
            return From(index + 1);
        Match match = MatchTo(rule.to);
        if (match != Match::No)
            match = And(match, MatchFrom(rule.from, device_));
        // A limited rule admits only while the rate allows it.
        if (match == Match::Yes && rule.action.starts_with("LIMIT"))
            match = Match::Maybe;
        if (match == Match::No)
            return From(index + 1);
        const Judgement taken = rule.action.starts_with("ALLOW") || rule.action.starts_with("LIMIT")
                                    ? Judgement::Admits
                                    : Judgement::Blocks;
        if (match == Match::Yes)
            return taken;
        // Each rule makes at most one recursive call, so depth grows linearly with the rule count.
        const Judgement passed = From(index + 1);
        // Whether or not the rule applies, the outcome is the same when the rules after it end the
        // same way.
        if (passed == taken)
            return taken;
        // Later rules are judged first, so doubt_ names the furthest-down rule that left the
        // outcome open.
        if (doubt_.empty())
            doubt_ = rule.to + "  " + rule.action + "  " + rule.from;
        return Judgement::CannotTell;
    }

    const Status& status_;
    const std::optional<QHostAddress>& device_;
    std::string doubt_;
};

} // namespace

std::optional<Status> ParseStatus(const std::string& text) {
    Status status;
    bool seenStatus = false;
    bool inTable = false;
    for (const QString& line : QString::fromStdString(text).split('\n')) {
        if (line.startsWith("Status: ")) {
            seenStatus = true;
            status.active = line.mid(8).trimmed() == "active";
        } else if (line.startsWith("Default: ")) {
            static const QRegularExpression incoming("(\\w+) \\(incoming\\)");
            status.defaultIncoming = incoming.match(line).captured(1).toStdString();
        } else if (line.startsWith("--")) {
            inTable = true;
        } else if (inTable && !line.trimmed().isEmpty()) {
            QString body = line;
            QString comment;
            if (const qsizetype hash = line.indexOf(" # "); hash >= 0) {
                body = line.left(hash);
                comment = line.mid(hash + 3).trimmed();
            }
            // For "Anywhere  ALLOW IN  Anywhere  # note" this gives to Anywhere, action ALLOW IN,
            // from Anywhere and comment note; any line not of exactly three columns makes the
            // whole status unreadable.
            const QStringList columns = Columns(body);
            if (columns.size() != 3)
                return std::nullopt;
            status.rules.push_back({columns[0].toStdString(), columns[1].toStdString(),
                                    columns[2].toStdString(), comment.toStdString()});
        }
    }
    if (!seenStatus)
        return std::nullopt;
    return status;
}

Verdict JudgeNewTcp(const Status& status, const std::optional<QHostAddress>& device) {
    // An inactive ufw or a loopback device skips the rules and gets a default Verdict.
    if (!status.active || (device && device->isLoopback()))
        return {};
    return Judge(status, device).Run();
}

} // namespace firewall::ufw
