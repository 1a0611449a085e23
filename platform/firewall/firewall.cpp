/*
 * Holds the process-wide firewall manager, created as a HostManager on first use unless SetManager
 * installed another, and builds the switch-off and restore steps on the profiles it hands out.
 */
#include "platform/firewall/firewall.h"

#include "platform/firewall/host_manager.h"

#include <mutex>

namespace firewall {
namespace {

std::mutex mutex;
std::shared_ptr<INetFwMgr> current;

std::shared_ptr<INetFwMgr> Manager() {
    std::lock_guard lock(mutex);
    if (!current)
        current = std::make_shared<HostManager>();
    // Each caller gets its own shared copy, so a SetManager during a call does not destroy the
    // manager in use.
    return current;
}

} // namespace

void SetManager(std::shared_ptr<INetFwMgr> manager) {
    std::lock_guard lock(mutex);
    current = std::move(manager);
}

bool Present() {
    return Manager()->Present();
}

Profile GetProfile(const std::string& deviceAddress) {
    return Manager()->CurrentProfile(deviceAddress);
}

bool IsOn(const Profile& profile) {
    bool enabled = false;
    return profile && profile->get_FirewallEnabled(enabled) && enabled;
}

bool SwitchOff(const Profile& profile, bool& switched_off) {
    // A profile that cannot be read counts as off, so this reports success and leaves switched_off
    // alone.
    if (!IsOn(profile))
        return true;
    if (!profile->put_FirewallEnabled(false))
        return false;
    switched_off = true;
    return true;
}

bool Restore(const Profile& profile) {
    bool enabled = true;
    if (!profile || !profile->get_FirewallEnabled(enabled))
        return false;
    if (enabled)
        return true;
    return profile->put_FirewallEnabled(true);
}

} // namespace firewall
