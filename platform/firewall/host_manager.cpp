#include "platform/firewall/host_manager.h"

#include "platform/firewall/command.h"
#include "platform/firewall/nft_profile.h"

namespace firewall {

bool HostManager::Present() {
    return HaveProgram("nft");
}

Profile HostManager::CurrentProfile(const std::string& deviceAddress) {
    if (HaveProgram("nft"))
        return std::make_shared<NftProfile>(deviceAddress);
    return nullptr;
}

} // namespace firewall
