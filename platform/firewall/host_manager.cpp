/*
 * Picks which firewall backend handles the device by probing the host anew on every call, in a
 * fixed order of preference. The first probe that succeeds decides the profile type.
 */
#include "platform/firewall/host_manager.h"

#include "platform/firewall/command.h"
#include "platform/firewall/firewalld_profile.h"
#include "platform/firewall/nft_profile.h"
#include "platform/firewall/ufw_profile.h"

namespace firewall {

bool HostManager::Present() {
    return FirewalldProfile::Running() || UfwProfile::Enabled() || HaveProgram("nft");
}

// Null means no backend was found, matching a false Present().
Profile HostManager::CurrentProfile(const std::string& deviceAddress) {
    if (FirewalldProfile::Running())
        return std::make_shared<FirewalldProfile>(deviceAddress);
    if (UfwProfile::Enabled())
        return std::make_shared<UfwProfile>(deviceAddress);
    if (HaveProgram("nft"))
        return std::make_shared<NftProfile>(deviceAddress);
    return nullptr;
}

} // namespace firewall
