/*
 * Holds the locking and problem bookkeeping shared by the firewall backends: each public call
 * takes the mutex, clears the last problem and hands over to the backend, where switching the
 * firewall on removes the device's allowance and switching it off adds it.
 */
#include "platform/firewall/allowance_profile.h"

namespace firewall {

namespace {

// IPv6 text or text that does not parse gives nothing, leaving device_ empty.
std::optional<QHostAddress> Ipv4(const std::string& text) {
    const QHostAddress address(QString::fromStdString(text));
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    return address;
}

} // namespace

AllowanceProfile::AllowanceProfile(const std::string& deviceAddress)
    : address_(deviceAddress), device_(Ipv4(deviceAddress)) {}

bool AllowanceProfile::get_FirewallEnabled(bool& enabled) {
    std::lock_guard lock(mutex_);
    problem_.clear();
    return Blocks(enabled);
}

bool AllowanceProfile::put_FirewallEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    problem_.clear();
    return enabled ? RemoveAllowance() : AddAllowance();
}

std::string AllowanceProfile::LastProblem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

std::string AllowanceProfile::Marker(const std::string& deviceAddress) {
    return "VXFarsend allowance for " + deviceAddress;
}

void AllowanceProfile::Fail(const std::string& what) {
    if (problem_.empty())
        problem_ = what;
}

} // namespace firewall
