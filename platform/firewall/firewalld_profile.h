#pragma once

#include "platform/firewall/firewall.h"
#include "platform/win32/process_exit.h"

#include <QDBusConnection>
#include <QHostAddress>
#include <QString>
#include <mutex>
#include <optional>

namespace firewall {

// firewalld over its D-Bus interface on the system bus. The zone that applies to the device is
// the zone of its address as a source, else the zone of the interface that reaches it, else the
// default zone. The allowance is a runtime rich rule accepting the device's address in that zone
// (runtime only: a reload of firewalld drops it too); it is removed at restore, when the profile
// goes, and when the process is ended on a fatal path. Changes need the polkit authorization
// that firewalld asks for.
class FirewalldProfile : public INetFwProfile {
public:
    explicit FirewalldProfile(const std::string& deviceAddress);
    ~FirewalldProfile() override;

    bool get_FirewallEnabled(bool& enabled) override;
    bool put_FirewallEnabled(bool enabled) override;
    std::string LastProblem() const override;

    // Whether firewalld answers on the system bus.
    static bool Running();

    // The rich rule that lets `deviceAddress` in.
    static QString AllowanceRule(const std::string& deviceAddress);

private:
    std::optional<QString> DeviceZone();
    bool AddAllowance();
    bool RemoveAllowance();
    void Fail(const std::string& what);

    const std::string address_;
    const std::optional<QHostAddress> device_;
    mutable std::mutex mutex_;
    std::string problem_;
    // The zone our rule was added to, while it is there.
    std::optional<QString> addedTo_;
    std::unique_ptr<win32::ExitAction> removeAtExit_;
};

} // namespace firewall
