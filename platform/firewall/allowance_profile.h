#pragma once

#include "platform/firewall/firewall.h"

#include <QHostAddress>
#include <mutex>
#include <optional>
#include <string>

namespace firewall {

// What every backend shares: the device's address, one lock over its calls, the first problem of
// the last call, and switching as adding or removing the device's allowance.
class AllowanceProfile : public INetFwProfile {
public:
    bool get_FirewallEnabled(bool& enabled) final;
    bool put_FirewallEnabled(bool enabled) final;
    std::string LastProblem() const final;

    // The comment that marks an allowance for `deviceAddress`.
    static std::string Marker(const std::string& deviceAddress);

protected:
    explicit AllowanceProfile(const std::string& deviceAddress);

    // Each is called under the lock, with the last problem cleared.
    virtual bool Blocks(bool& enabled) = 0;
    virtual bool AddAllowance() = 0;
    virtual bool RemoveAllowance() = 0;

    // Keeps the first problem of the call.
    void Fail(const std::string& what);

    const std::string address_;
    const std::optional<QHostAddress> device_; // none when the address is not IPv4
    mutable std::mutex mutex_;

private:
    std::string problem_;
};

} // namespace firewall
