#pragma once

#include "platform/firewall/firewall.h"

namespace firewall {

// The firewall that runs on this host, looked for at each call: firewalld when it answers on the
// system bus, otherwise ufw when it is enabled, otherwise nftables when the nft tool is there.
class HostManager : public INetFwMgr {
public:
    bool Present() override;
    Profile CurrentProfile(const std::string& deviceAddress) override;
};

} // namespace firewall
