#pragma once

#include "platform/firewall/allowance_profile.h"
#include "platform/firewall/nft_judge.h"

#include <mutex>
#include <optional>
#include <vector>

namespace firewall {

// Plain nftables through the nft tool. Reading and changing the ruleset both need CAP_NET_ADMIN.
// The allowance is one rule at the head of every input chain that does not accept the device,
// marked with a comment; it is removed at restore and when the profile goes.
class NftProfile : public AllowanceProfile {
public:
    explicit NftProfile(const std::string& deviceAddress);
    ~NftProfile() override;

private:
    struct Added {
        nft::InputChain chain;
        int handle;
    };

    std::optional<QJsonArray> ListRuleset();
    bool Blocks(bool& enabled) override;
    bool AddAllowance() override;
    bool RemoveAllowance() override;

    std::vector<Added> added_;
};

} // namespace firewall
