#pragma once

#include "platform/firewall/allowance_profile.h"
#include "platform/firewall/ufw_status.h"

#include <QHostAddress>
#include <mutex>
#include <optional>

namespace firewall {

// ufw through its command, which needs root. The allowance is one rule "allow from ADDRESS"
// put before all others with a comment that marks it; it is removed at restore and when the
// profile goes.
class UfwProfile : public AllowanceProfile {
public:
    explicit UfwProfile(const std::string& deviceAddress);
    ~UfwProfile() override;

    // Whether ufw is set to run on this host (readable without privileges).
    static bool Enabled();

private:
    bool Blocks(bool& enabled) override;
    bool AddAllowance() override;
    bool RemoveAllowance() override;
    // `ufw status verbose`, parsed; none (with the problem noted) when it cannot be read.
    std::optional<ufw::Status> ReadStatus();

    bool added_ = false;
};

} // namespace firewall
