/*
 * Decides whether nftables admits a new inbound IPv4 TCP connection from the device by walking the
 * JSON ruleset the way nft evaluates it. The Judge constructor indexes chains by family, table and
 * name and attaches each rule to its chain in listing order. Run then follows every filter chain
 * on the input hook rule by rule, through jumps and gotos, and applies the chain policy when the
 * walk falls off the end. Matches are three-valued, and a rule that only maybe matches is followed
 * both ways; only when the two outcomes differ does the result become Unknown, with the first such
 * rule kept as the doubt.
 */
#include "platform/firewall/nft_judge.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <map>
#include <tuple>

namespace firewall::nft {

namespace {

// How a chain, followed from some rule on, treats the connection.
enum class Outcome { Accept, Drop, FallThrough, Unknown };

// Bounds nested jumps and gotos, so a chain that jumps back into itself ends as Unknown here
// instead of recursing without end.
constexpr int kMaxJumpDepth = 16;

// The right-hand side as a list of values: a value, an anonymous set or a plain array.
QJsonArray Values(const QJsonValue& right) {
    if (right.isArray())
        return right.toArray();
    if (right.isObject() && right.toObject().contains("set")) {
        const QJsonValue set = right.toObject().value("set");
        return set.isArray() ? set.toArray() : QJsonArray{set};
    }
    return QJsonArray{right};
}

// Any of the values matches, when each one can say whether it matches.
template <typename Test> Match AnyOf(const QJsonValue& right, Test test) {
    // Yes as soon as one value gives Yes; otherwise Maybe if any value gave Maybe, and No only
    // when every value said No, which includes an empty set. Example: [No, Maybe, No] gives Maybe.
    Match result = Match::No;
    for (const QJsonValue& value : Values(right)) {
        const Match m = test(value);
        if (m == Match::Yes)
            return Match::Yes;
        if (m == Match::Maybe)
            result = Match::Maybe;
    }
    return result;
}

Match ContainsName(const QJsonValue& right, const QString& name) {
    return AnyOf(right, [&](const QJsonValue& v) {
        // Strings compare exactly, so "NEW" would not match "new"; non-string values cannot be
        // compared by name.
        if (!v.isString())
            return Match::Maybe;
        return v.toString() == name ? Match::Yes : Match::No;
    });
}

// Holds the indexed ruleset and the device for one judgement; JudgeNewTcp builds and runs one per
// call.
class Judge {
public:
    Judge(const QJsonArray& ruleset, const std::optional<QHostAddress>& device) : device_(device) {
        // Entries other than chains and rules, such as tables, sets or metainfo, are ignored.
        for (const QJsonValue& entry : ruleset) {
            const QJsonObject object = entry.toObject();
            if (object.contains("chain"))
                AddChain(object.value("chain").toObject());
            else if (object.contains("rule"))
                AddRule(object.value("rule").toObject());
        }
    }

    // Chains are visited in Key order. An accepting chain adds nothing; a dropping one makes the
    // judgement Blocks; one whose outcome is Unknown is still listed as closed. One dropping chain
    // gives Blocks even when others are Unknown, and the doubt is filled in only for CannotTell.
    Verdict Run() {
        Verdict verdict;
        bool unknown = false;
        for (const auto& [key, chain] : chains_) {
            if (!chain.inputBase)
                continue;
            Outcome outcome = Follow(key, 0, 0);
            // A base chain walked to its end ends with its policy; any policy other than "drop",
            // including none at all, counts as accept.
            if (outcome == Outcome::FallThrough)
                outcome = chain.policyDrops ? Outcome::Drop : Outcome::Accept;
            if (outcome == Outcome::Accept)
                continue;
            verdict.closed.push_back({key.family, key.table, key.name});
            if (outcome == Outcome::Drop)
                verdict.judgement = Judgement::Blocks;
            else
                unknown = true;
        }
        if (verdict.judgement != Judgement::Blocks && unknown) {
            verdict.judgement = Judgement::CannotTell;
            verdict.doubt = doubt_;
        }
        return verdict;
    }

private:
    // Orders keys so they can index the map of chains.
    struct Key {
        QString family, table, name;
        bool operator<(const Key& o) const {
            return std::tie(family, table, name) < std::tie(o.family, o.table, o.name);
        }
    };
    // Regular chains keep inputBase false but are still stored so that jumps and gotos can reach
    // them.
    struct Chain {
        bool inputBase = false;
        bool policyDrops = false;
        std::vector<QJsonObject> rules;
    };

    // The connection is IPv4, so only ip and inet tables see it; chains of any other family are
    // never stored.
    static bool CarriesIpv4(const QString& family) { return family == "ip" || family == "inet"; }

    void AddChain(const QJsonObject& c) {
        const QString family = c.value("family").toString();
        if (!CarriesIpv4(family))
            return;
        // operator[] creates the chain, or resets its flags if the same key comes again while
        // keeping the rules already attached.
        Chain& chain = chains_[{family, c.value("table").toString(), c.value("name").toString()}];
        chain.inputBase = c.value("hook").toString() == "input" && c.value("type").toString() == "filter";
        chain.policyDrops = c.value("policy").toString() == "drop";
    }

    // A rule whose chain has not been stored yet, because it is listed later or belongs to a
    // skipped family, is dropped. Kept rules stay in listing order, which is their order of
    // evaluation.
    void AddRule(const QJsonObject& r) {
        const Key key{r.value("family").toString(), r.value("table").toString(), r.value("chain").toString()};
        if (auto found = chains_.find(key); found != chains_.end())
            found->second.rules.push_back(r);
    }

    // Returns how the chain treats the connection from rule index `from` onwards. A missing chain
    // or an index past the last rule gives FallThrough.
    Outcome Follow(const Key& chain, std::size_t from, int depth) {
        if (depth > kMaxJumpDepth) {
            Doubt("jumps nested deeper than " + QString::number(kMaxJumpDepth));
            return Outcome::Unknown;
        }
        const auto found = chains_.find(chain);
        if (found == chains_.end())
            return Outcome::FallThrough;
        const std::vector<QJsonObject>& rules = found->second.rules;
        if (from >= rules.size())
            return Outcome::FallThrough;
        const QJsonArray expr = rules[from].value("expr").toArray();
        const Match match = RuleMatches(expr);
        // A rule that cannot match is skipped without looking at its statements.
        if (match == Match::No)
            return Follow(chain, from + 1, depth);
        const Outcome taken = Take(chain, from, expr, depth);
        if (match == Match::Yes)
            return taken;
        const Outcome passed = Follow(chain, from + 1, depth);
        if (taken == passed)
            return taken;
        Doubt(Describe(chain, rules[from]));
        return Outcome::Unknown;
    }

    // The outcome when the rule at `from` matches.
    Outcome Take(const Key& chain, std::size_t from, const QJsonArray& expr, int depth) {
        // Statements are read in order and the first verdict decides. Counters, logs and other
        // statements are passed over, so a rule without a verdict continues with the next rule. A
        // reject counts as a drop for this connection.
        for (const QJsonValue& item : expr) {
            const QJsonObject statement = item.toObject();
            if (statement.contains("accept"))
                return Outcome::Accept;
            if (statement.contains("drop") || statement.contains("reject"))
                return Outcome::Drop;
            // return ends only this chain; the jumping rule or Run decides what follows.
            if (statement.contains("return"))
                return Outcome::FallThrough;
            for (const char* kind : {"jump", "goto"}) {
                if (!statement.contains(kind))
                    continue;
                const Key target{chain.family, chain.table,
                                 statement.value(kind).toObject().value("target").toString()};
                // When a jump's target falls through, the walk resumes after the jumping rule. A
                // goto does not come back, so its fall-through ends this chain too. Only the first
                // jump or goto in a rule is followed.
                const Outcome inner = Follow(target, 0, depth + 1);
                if (inner != Outcome::FallThrough || kind == std::string("goto"))
                    return inner;
                return Follow(chain, from + 1, depth);
            }
            // A queued packet's fate is decided outside the ruleset, so the outcome is Unknown.
            if (statement.contains("queue")) {
                Doubt(Describe(chain, chains_.at(chain).rules[from]));
                return Outcome::Unknown;
            }
        }
        return Follow(chain, from + 1, depth);
    }

    Match RuleMatches(const QJsonArray& expr) {
        // Starts at Yes and folds every match in with And. A rule with no matches always matches,
        // and a single No means it never does. xt and limit expressions cannot be evaluated here,
        // so they make a rule Maybe at best.
        Match result = Match::Yes;
        for (const QJsonValue& item : expr) {
            const QJsonObject statement = item.toObject();
            if (statement.contains("match"))
                result = And(result, MatchOne(statement.value("match").toObject()));
            else if (statement.contains("xt") || statement.contains("limit"))
                result = And(result, Match::Maybe);
        }
        return result;
    }

    Match MatchOne(const QJsonObject& m) {
        const QString op = m.value("op").toString();
        const QJsonObject left = m.value("left").toObject();
        const QJsonValue right = m.value("right");
        Match result = Match::Maybe;
        // Only the "new" state concerns this connection, so a rule for established or related
        // connections gives No.
        if (left.contains("ct") && left.value("ct").toObject().value("key") == "state")
            result = ContainsName(right, "new");
        else if (left.contains("meta"))
            result = MatchMeta(left.value("meta").toObject().value("key").toString(), right);
        else if (left.contains("payload"))
            result = MatchPayload(left.value("payload").toObject(), right);
        // != swaps Yes and No and keeps Maybe; any other op, such as an ordering comparison, and a
        // missing op leave the match Maybe.
        if (op == "!=")
            return Not(result);
        if (op == "==" || op == "in")
            return result;
        return Match::Maybe;
    }

    Match MatchMeta(const QString& key, const QJsonValue& right) {
        if (key == "l4proto")
            return ContainsName(right, "tcp");
        if (key == "nfproto")
            return ContainsName(right, "ipv4");
        if (key == "iifname" || key == "iif") {
            // Loopback is the only interface a device address names for sure.
            const bool viaLoopback = device_ && device_->isLoopback();
            // With a loopback device, "lo" matches and any other name does not. Otherwise "lo" is
            // No and every other name is Maybe, since any interface could carry the traffic.
            // Non-string values read as an empty name.
            return AnyOf(right, [&](const QJsonValue& v) {
                if (v.toString() == "lo")
                    return viaLoopback ? Match::Yes : Match::No;
                return viaLoopback ? Match::No : Match::Maybe;
            });
        }
        return Match::Maybe;
    }

    Match MatchPayload(const QJsonObject& payload, const QJsonValue& right) {
        const QString protocol = payload.value("protocol").toString();
        const QString field = payload.value("field").toString();
        // The connection is IPv4 TCP, so matches on IPv6, UDP or ICMP headers never hold.
        if (protocol == "ip6" || protocol == "udp" || protocol == "icmp" || protocol == "icmpv6")
            return Match::No;
        if (protocol == "ip" && field == "protocol")
            return ContainsName(right, "tcp");
        if (protocol == "ip" && field == "saddr")
            return device_ ? AnyOf(right, [&](const QJsonValue& v) { return HoldsDevice(v); }) : Match::Maybe;
        if ((protocol == "tcp" || protocol == "th") && field == "dport") {
            // The data port is a new ephemeral one each time: rules for named ports neither
            // admit nor block it for sure, ranges might.
            return AnyOf(right, [](const QJsonValue& v) { return v.isDouble() ? Match::No : Match::Maybe; });
        }
        return Match::Maybe;
    }

    Match HoldsDevice(const QJsonValue& v) const {
        if (v.isString())
            return QHostAddress(v.toString()).isEqual(*device_) ? Match::Yes : Match::No;
        const QJsonObject object = v.toObject();
        if (object.contains("prefix")) {
            const QJsonObject prefix = object.value("prefix").toObject();
            const QHostAddress network(prefix.value("addr").toString());
            return device_->isInSubnet(network, prefix.value("len").toInt()) ? Match::Yes : Match::No;
        }
        if (object.contains("range")) {
            const QJsonArray range = object.value("range").toArray();
            const quint32 low = QHostAddress(range.at(0).toString()).toIPv4Address();
            const quint32 high = QHostAddress(range.at(1).toString()).toIPv4Address();
            const quint32 address = device_->toIPv4Address();
            return low <= address && address <= high ? Match::Yes : Match::No;
        }
        return Match::Maybe;
    }

    // Names the rule's handle and chain and gives its expression as compact JSON, for the doubt
    // message.
    static QString Describe(const Key& chain, const QJsonObject& rule) {
        return QString("rule %1 in chain %2 %3 %4: %5")
            .arg(rule.value("handle").toInt())
            .arg(chain.family, chain.table, chain.name,
                 QString::fromUtf8(
                     QJsonDocument(rule.value("expr").toArray()).toJson(QJsonDocument::Compact)));
    }

    // Keeps only the first doubt, so the message names the first rule that made the walk Unknown.
    void Doubt(const QString& what) {
        if (doubt_.isEmpty())
            doubt_ = what;
    }

    // nullopt while the device's address is not known.
    std::optional<QHostAddress> device_;
    std::map<Key, Chain> chains_;
    // Empty until the first doubt is recorded.
    QString doubt_;
};

} // namespace

Verdict JudgeNewTcp(const QJsonArray& ruleset, const std::optional<QHostAddress>& device) {
    // A fresh Judge per call, so nothing carries over from one ruleset to the next.
    return Judge(ruleset, device).Run();
}

} // namespace firewall::nft
