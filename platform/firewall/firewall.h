#pragma once

#include <memory>

namespace firewall {

// The current profile of the host firewall: its enabled state can be read and set. Each call
// reports whether it succeeded.
class INetFwProfile {
public:
    virtual ~INetFwProfile() = default;
    virtual bool get_FirewallEnabled(bool& enabled) = 0;
    virtual bool put_FirewallEnabled(bool enabled) = 0;
};

using Profile = std::shared_ptr<INetFwProfile>;

// Where profiles come from. Linux has no firewall interface to drive, so the default manager
// offers no profile; tests install a fake.
class INetFwMgr {
public:
    virtual ~INetFwMgr() = default;
    virtual Profile CurrentProfile() = 0;
};

// Installs a manager; an empty pointer restores the default.
void SetManager(std::shared_ptr<INetFwMgr> manager);

// Get profile: the current profile, or none.
Profile GetProfile();
// Is on: true when the read succeeds and the firewall is enabled; no profile reads as off.
bool IsOn(const Profile& profile);
// Switch off: only when on; `switched_off` is set when the switch succeeded. Returns success.
bool SwitchOff(const Profile& profile, bool& switched_off);
// Restore: switches on when the read succeeds and the firewall is off. Returns success.
bool Restore(const Profile& profile);

} // namespace firewall
