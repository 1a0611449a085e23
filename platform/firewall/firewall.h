#pragma once

#include <memory>
#include <string>

namespace firewall {

// The host firewall as it concerns one device. "Enabled" means: it would block the device's new
// inbound data connections. Switching it off lets the device's address in for the run, and
// switching it on takes exactly that allowance away again; the rest of the firewall is never
// changed. Each call reports whether it succeeded.
class INetFwProfile {
public:
    virtual ~INetFwProfile() = default;
    // Fails when the firewall cannot be read or its rules cannot be judged.
    virtual bool get_FirewallEnabled(bool& enabled) = 0;
    virtual bool put_FirewallEnabled(bool enabled) = 0;
    // Why the last call failed or could not judge, for the log (which privilege was missing, which
    // rule was not understood); empty after a call that succeeded.
    virtual std::string LastProblem() const { return {}; }
};

using Profile = std::shared_ptr<INetFwProfile>;

// Where profiles come from: the backend that runs on this host, chosen at each call.
class INetFwMgr {
public:
    virtual ~INetFwMgr() = default;
    // Whether the host has a firewall that a profile can be made for.
    virtual bool Present() = 0;
    // A profile for the device at `deviceAddress` (empty when it is not known yet: the question is
    // then about new inbound TCP in general), or none.
    virtual Profile CurrentProfile(const std::string& deviceAddress) = 0;
};

// Installs a manager; an empty pointer restores the default, which looks for firewalld, ufw and
// nftables on the host, in that order.
void SetManager(std::shared_ptr<INetFwMgr> manager);

// Whether a host firewall is there to handle.
bool Present();
// Get profile: the current profile, or none.
Profile GetProfile(const std::string& deviceAddress = {});
// Is on: true when the read succeeds and the firewall is enabled; no profile reads as off.
bool IsOn(const Profile& profile);
// Switch off: only when on; `switched_off` is set when the switch succeeded. Returns success.
bool SwitchOff(const Profile& profile, bool& switched_off);
// Restore: switches on when the read succeeds and the firewall is off. Returns success.
bool Restore(const Profile& profile);

} // namespace firewall
