/*
 * Runs the firewall hooks through the nft tool. ListRuleset reads the ruleset as JSON and hands it
 * to nft::JudgeNewTcp. Blocks turns that verdict into an answer, and AddAllowance inserts an
 * accept rule at the head of each closed chain, recording the handle nft reports. RemoveAllowance
 * deletes those recorded rules that still carry the marker. Every failure is reported through Fail
 * with nft's own message.
 */
#include "platform/firewall/nft_profile.h"

#include "platform/firewall/command.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace firewall {

namespace {

// nft's own complaint, with the privilege named when that is what was missing.
std::string Explain(const std::string& step, const CommandResult& result) {
    std::string text = step + ": " + result.Complaint();
    // Adds a hint about privileges when nft's error output says the operation was not permitted.
    if (result.err.find("Operation not permitted") != std::string::npos)
        text += " (nft needs CAP_NET_ADMIN: run as root)";
    return text;
}

// Wraps the marker in double quotes so nft takes it as one string for the rule's comment.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

NftProfile::NftProfile(const std::string& deviceAddress) : AllowanceProfile(deviceAddress) {}

NftProfile::~NftProfile() {
    // Removes any allowance still recorded, holding mutex_ while doing so.
    std::lock_guard lock(mutex_);
    RemoveAllowance();
}

std::optional<QJsonArray> NftProfile::ListRuleset() {
    const CommandResult listed = RunCommand({"nft", "-j", "list", "ruleset"});
    if (!listed.Ok()) {
        Fail(Explain("nft list ruleset", listed));
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(listed.out));
    if (!document.isObject()) {
        Fail("nft list ruleset: the output is not JSON");
        return std::nullopt;
    }
    // Yields an empty array when the object has no "nftables" array.
    return document.object().value("nftables").toArray();
}

bool NftProfile::Blocks(bool& enabled) {
    const std::optional<QJsonArray> ruleset = ListRuleset();
    if (!ruleset)
        return false;
    const nft::Verdict verdict = nft::JudgeNewTcp(*ruleset, device_);
    // A ruleset the judge cannot decide is reported as a failure rather than guessed; `enabled` is
    // set only on success.
    if (verdict.judgement == nft::Judgement::CannotTell) {
        Fail("nftables: cannot tell whether the device can connect back (" + verdict.doubt.toStdString() +
             ")");
        return false;
    }
    enabled = verdict.judgement == nft::Judgement::Blocks;
    return true;
}

bool NftProfile::AddAllowance() {
    if (!device_) {
        Fail("nftables: \"" + address_ + "\" is not an IPv4 address to allow");
        return false;
    }
    // The ruleset is read afresh, so the closed chains match what is loaded now. If no chain is
    // closed, nothing is inserted and the call still succeeds.
    const std::optional<QJsonArray> ruleset = ListRuleset();
    if (!ruleset)
        return false;
    static const QRegularExpression handlePattern("# handle (\\d+)");
    for (const nft::InputChain& chain : nft::JudgeNewTcp(*ruleset, device_).closed) {
        // insert puts the rule at the head of the chain; --echo with --handle makes nft print the
        // new rule with its "# handle N", which removal needs later.
        const CommandResult inserted =
            RunCommand({"nft", "--echo", "--handle", "insert", "rule", chain.family.toStdString(),
                        chain.table.toStdString(), chain.name.toStdString(), "ip", "saddr", address_, "meta",
                        "l4proto", "tcp", "accept", "comment", Quoted(Marker(address_))});
        const QRegularExpressionMatch handle = handlePattern.match(QString::fromStdString(inserted.out));
        if (!inserted.Ok() || !handle.hasMatch()) {
            Fail(Explain("nft insert rule", inserted));
            // Undoes the rules already inserted for earlier chains, so a partial allowance is not
            // left behind.
            RemoveAllowance();
            return false;
        }
        added_.push_back({chain, handle.captured(1).toInt()});
    }
    return true;
}

// Deletes only rules that still carry our mark under the handle we were given: a ruleset loaded
// anew in between may have reused the handle for a rule of its own.
bool NftProfile::RemoveAllowance() {
    if (added_.empty())
        return true;
    const std::optional<QJsonArray> ruleset = ListRuleset();
    // If the ruleset cannot be read, added_ is kept so that a later call can try again.
    if (!ruleset)
        return false;
    const QString marker = QString::fromStdString(Marker(address_));
    bool ok = true;
    for (const Added& added : added_) {
        const bool stillOurs = std::any_of(ruleset->begin(), ruleset->end(), [&](const QJsonValue& entry) {
            const QJsonObject rule = entry.toObject().value("rule").toObject();
            return rule.value("family").toString() == added.chain.family &&
                   rule.value("table").toString() == added.chain.table &&
                   rule.value("chain").toString() == added.chain.name &&
                   rule.value("handle").toInt() == added.handle && rule.value("comment").toString() == marker;
        });
        // A rule that is gone, or whose handle now belongs to another rule, is skipped without
        // error.
        if (!stillOurs)
            continue;
        const CommandResult deleted = RunCommand(
            {"nft", "delete", "rule", added.chain.family.toStdString(), added.chain.table.toStdString(),
             added.chain.name.toStdString(), "handle", std::to_string(added.handle)});
        if (!deleted.Ok()) {
            Fail(Explain("nft delete rule", deleted));
            ok = false;
        }
    }
    // Cleared even when a delete failed, so the same handles are not tried again.
    added_.clear();
    return ok;
}

} // namespace firewall
