#pragma once

#include "platform/firewall/firewall.h"
#include "platform/win32/process_exit.h"

#include <QHostAddress>
#include <mutex>
#include <optional>

namespace firewall {

// ufw through its command, which needs root. The allowance is one rule "allow from ADDRESS"
// put before all others with a comment that marks it; it is removed at restore, when the
// profile goes, and when the process is ended on a fatal path.
class UfwProfile : public INetFwProfile {
public:
    explicit UfwProfile(const std::string& deviceAddress);
    ~UfwProfile() override;

    bool get_FirewallEnabled(bool& enabled) override;
    bool put_FirewallEnabled(bool enabled) override;
    std::string LastProblem() const override;

    // Whether ufw is set to run on this host (readable without privileges).
    static bool Enabled();

private:
    bool AddAllowance();
    bool RemoveAllowance();
    void Fail(const std::string& what);

    const std::string address_;
    const std::optional<QHostAddress> device_;
    mutable std::mutex mutex_;
    std::string problem_;
    bool added_ = false;
    std::unique_ptr<win32::ExitAction> removeAtExit_;
};

} // namespace firewall
