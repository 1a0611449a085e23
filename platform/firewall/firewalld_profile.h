#pragma once

#include "platform/firewall/allowance_profile.h"

#include <QDBusConnection>
#include <QHostAddress>
#include <QString>
#include <mutex>
#include <optional>

namespace firewall {

// firewalld over its D-Bus interface on the system bus. The zone that applies to the device is
// the zone of its address as a source, else the zone of the interface that reaches it, else the
// default zone. The allowance is a runtime rich rule accepting the device's address in that zone
// (runtime only: a reload of firewalld drops it too); it is removed at restore and when the profile
// goes. Changes need the polkit authorization that firewalld asks for.
class FirewalldProfile : public AllowanceProfile {
public:
    explicit FirewalldProfile(const std::string& deviceAddress);
    ~FirewalldProfile() override;

    // Whether firewalld answers on the system bus.
    static bool Running();

    // The rich rule that lets `deviceAddress` in.
    static QString AllowanceRule(const std::string& deviceAddress);

private:
    std::optional<QString> DeviceZone();
    bool Blocks(bool& enabled) override;
    bool AddAllowance() override;
    bool RemoveAllowance() override;

    // The zone our rule was added to, while it is there.
    std::optional<QString> addedTo_;
};

} // namespace firewall
