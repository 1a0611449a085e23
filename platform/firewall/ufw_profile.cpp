/*
 * Implements UfwProfile by running the ufw command. The firewall reads as on when the parsed `ufw
 * status verbose` blocks a new TCP connection from the device. The allowance is a marked rule
 * added with `ufw prepend`, and removal checks that the marker is still there before deleting.
 * Failures are recorded with Fail, with a hint added when ufw asks for root.
 */
#include "platform/firewall/ufw_profile.h"

#include "platform/firewall/command.h"
#include "platform/firewall/ufw_status.h"

#include <QFile>
#include <algorithm>

namespace firewall {

namespace {

std::string Explain(const std::string& step, const CommandResult& result) {
    std::string text = step + ": " + result.Complaint();
    // The privilege complaint is matched as text, so the hint appears only when that phrase is in
    // ufw's output.
    if (result.Complaint().find("need to be root") != std::string::npos)
        text += " (ufw needs root)";
    return text;
}

} // namespace

UfwProfile::UfwProfile(const std::string& deviceAddress) : AllowanceProfile(deviceAddress) {}

UfwProfile::~UfwProfile() {
    // Takes mutex_ before removing any allowance still in place as the profile goes.
    std::lock_guard lock(mutex_);
    RemoveAllowance();
}

bool UfwProfile::Enabled() {
    QFile conf("/etc/ufw/ufw.conf");
    // No ufw program or an unreadable ufw.conf counts as not enabled.
    if (!HaveProgram("ufw") || !conf.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : conf.readAll().split('\n'))
        if (line.trimmed() == "ENABLED=yes")
            return true;
    return false;
}

std::optional<ufw::Status> UfwProfile::ReadStatus() {
    const CommandResult shown = RunCommand({"ufw", "status", "verbose"});
    std::optional<ufw::Status> status = shown.Ok() ? ufw::ParseStatus(shown.out) : std::nullopt;
    if (!status)
        Fail(Explain("ufw status", shown));
    return status;
}

bool UfwProfile::Blocks(bool& enabled) {
    const std::optional<ufw::Status> status = ReadStatus();
    if (!status)
        return false;
    const ufw::Verdict verdict = ufw::JudgeNewTcp(*status, device_);
    // An open verdict becomes a failed read that names the doubtful rule, rather than a guess
    // either way.
    if (verdict.judgement == Judgement::CannotTell) {
        Fail("ufw: cannot tell whether the device can connect back (" + verdict.doubt + ")");
        return false;
    }
    enabled = verdict.judgement == Judgement::Blocks;
    return true;
}

bool UfwProfile::AddAllowance() {
    if (!device_) {
        Fail("ufw: \"" + address_ + "\" is not an IPv4 address to allow");
        return false;
    }
    // A second switch-off adds no second rule.
    if (added_)
        return true;
    const CommandResult prepended =
        RunCommand({"ufw", "prepend", "allow", "from", address_, "comment", Marker(address_)});
    if (!prepended.Ok()) {
        Fail(Explain("ufw prepend", prepended));
        return false;
    }
    added_ = true;
    return true;
}

// Deletes the rule only while it still carries our mark: an operator's own rule for the device
// stays.
bool UfwProfile::RemoveAllowance() {
    if (!added_)
        return true;
    // Cleared before the status read, so after a failure here the destructor tries nothing more.
    added_ = false;
    const std::optional<ufw::Status> status = ReadStatus();
    if (!status)
        return false;
    const bool stillThere =
        std::any_of(status->rules.begin(), status->rules.end(),
                    [&](const ufw::Rule& rule) { return rule.comment == Marker(address_); });
    if (!stillThere)
        return true;
    // Deletes by the rule's specification, not its comment, so the matching allow rule goes.
    const CommandResult deleted = RunCommand({"ufw", "delete", "allow", "from", address_});
    if (!deleted.Ok()) {
        Fail(Explain("ufw delete", deleted));
        return false;
    }
    return true;
}

} // namespace firewall
