#pragma once

#include "platform/firewall/firewall.h"
#include "platform/firewall/nft_judge.h"
#include "platform/win32/process_exit.h"

#include <mutex>
#include <optional>
#include <vector>

namespace firewall {

// Plain nftables through the nft tool. Reading and changing the ruleset both need CAP_NET_ADMIN.
// The allowance is one rule at the head of every input chain that does not accept the device,
// marked with a comment; it is removed at restore, when the profile goes, and when the process
// is ended on a fatal path.
class NftProfile : public INetFwProfile {
public:
    explicit NftProfile(const std::string& deviceAddress);
    ~NftProfile() override;

    bool get_FirewallEnabled(bool& enabled) override;
    bool put_FirewallEnabled(bool enabled) override;
    std::string LastProblem() const override;

    // The comment that marks an allowance for `deviceAddress`.
    static std::string Marker(const std::string& deviceAddress);

private:
    struct Added {
        nft::InputChain chain;
        int handle;
    };

    std::optional<QJsonArray> ListRuleset();
    bool AddAllowance();
    bool RemoveAllowance();
    void Fail(const std::string& what);

    const std::string address_;
    const std::optional<QHostAddress> device_;
    mutable std::mutex mutex_;
    std::string problem_;
    std::vector<Added> added_;
    std::unique_ptr<win32::ExitAction> removeAtExit_;
};

} // namespace firewall
