/*
 * Implements the firewall profile on firewalld through its system D-Bus interface. DeviceZone
 * finds the zone governing the device, Blocks reads that zone's settings and judges its target and
 * rich rules against the device, and AddAllowance puts a rich rule accepting the device's IPv4
 * address into that zone. The zone used is kept in addedTo_, so RemoveAllowance and the destructor
 * work on that same zone even if a fresh zone lookup would now answer differently.
 */
#include "platform/firewall/firewalld_profile.h"

#include "platform/firewall/judgement.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QVariantMap>

namespace firewall {

namespace {

const QString kService = "org.fedoraproject.FirewallD1";
const QString kPath = "/org/fedoraproject/FirewallD1";
const QString kMain = "org.fedoraproject.FirewallD1";
const QString kZone = "org.fedoraproject.FirewallD1.zone";
constexpr int kCallTimeoutMs = 25'000;

// One call; the reply, or the error in the log's words.
struct Reply {
    QList<QVariant> arguments;
    std::string error;
};

Reply Call(const QString& interface, const QString& method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    // Each call blocks for up to 25 seconds; a non-reply becomes one log line, with a hint added
    // for the two refusals that come from missing permission.
    const QDBusMessage answer = QDBusConnection::systemBus().call(message, QDBus::Block, kCallTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        std::string error = "firewalld " + method.toStdString() + ": " + answer.errorName().toStdString() +
                            ": " + answer.errorMessage().toStdString();
        if (answer.errorName().endsWith("NotAuthorizedException"))
            error += " (the polkit authorization org.fedoraproject.FirewallD1.all is missing)";
        else if (answer.errorName() == "org.freedesktop.DBus.Error.AccessDenied")
            error += " (the system bus policy does not let this user call firewalld)";
        return {{}, error};
    }
    return {answer.arguments(), {}};
}

QString FirstString(const Reply& reply) {
    return reply.arguments.isEmpty() ? QString() : reply.arguments.first().toString();
}

// The local interface whose network holds the device, as firewalld names interfaces.
QString InterfaceTowards(const QHostAddress& device) {
    // The first match wins; no match gives an empty name, and DeviceZone then falls back to the
    // default zone.
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
                device.isInSubnet(entry.ip(), entry.prefixLength()))
                return interface.name();
    return {};
}

// The "ports" of zone settings: (port or range, protocol) pairs.
QList<QPair<QString, QString>> Ports(const QVariant& value) {
    QList<QPair<QString, QString>> ports;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Anything but an array, including a missing key, yields no ports; each element is read as a
    // structure of two strings.
    if (argument.currentType() != QDBusArgument::ArrayType)
        return ports;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString port, protocol;
        argument.beginStructure();
        argument >> port >> protocol;
        argument.endStructure();
        ports.append({port, protocol});
    }
    argument.endArray();
    return ports;
}

enum class RuleMatch { Admits, Blocks, Irrelevant, Unknown };

// A rich rule as it concerns a new TCP connection from the device to an ephemeral port.
RuleMatch JudgeRichRule(const QString& rule, const std::optional<QHostAddress>& device) {
    static const QRegularExpression source("source (NOT )?address=\"([^\"]+)\"");
    static const QRegularExpression portBound("\\b(port|service|protocol|forward-port|source-port|icmp-block|"
                                              "icmp-type|masquerade)\\b");
    const bool accepts = rule.contains(QRegularExpression("\\baccept\\b"));
    const bool denies = rule.contains(QRegularExpression("\\b(drop|reject)\\b"));
    // IPv6 rules, rules tied to a port, service or protocol, and rules that neither accept nor
    // drop or reject, such as a log-only rule, do not decide a connection from the device's IPv4
    // address.
    if (rule.contains("family=\"ipv6\"") || portBound.match(rule).hasMatch() || (!accepts && !denies))
        return RuleMatch::Irrelevant;
    const QRegularExpressionMatch from = source.match(rule);
    // Without a plain source address the rule applies to every source, unless it names its source
    // another way, such as an ipset or a MAC, which cannot be checked against the device.
    if (!from.hasMatch() || rule.contains("ipset=") || rule.contains("mac="))
        return rule.contains("source ") ? RuleMatch::Unknown
                                        : (accepts ? RuleMatch::Admits : RuleMatch::Blocks);
    if (!device)
        return RuleMatch::Unknown;
    const QString text = from.captured(2);
    const auto subnet = ParseSubnet(text);
    if (subnet.first.isNull())
        return RuleMatch::Unknown;
    const bool holds = device->isInSubnet(subnet.first, subnet.second) != !from.captured(1).isEmpty();
    if (!holds)
        return RuleMatch::Irrelevant;
    return accepts ? RuleMatch::Admits : RuleMatch::Blocks;
}

} // namespace

FirewalldProfile::FirewalldProfile(const std::string& deviceAddress) : AllowanceProfile(deviceAddress) {}

// Removes the allowance under the lock, so the device's rule does not outlive the profile.
FirewalldProfile::~FirewalldProfile() {
    std::lock_guard lock(mutex_);
    RemoveAllowance();
}

bool FirewalldProfile::Running() {
    const QDBusConnection bus = QDBusConnection::systemBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kService).value();
}

QString FirewalldProfile::AllowanceRule(const std::string& deviceAddress) {
    return QString("rule family=\"ipv4\" source address=\"%1\" accept")
        .arg(QString::fromStdString(deviceAddress));
}

std::optional<QString> FirewalldProfile::DeviceZone() {
    // The zone bound to the device's source address comes first, then the zone of the interface
    // facing the device, then the default zone; without an IPv4 address only the default zone is
    // asked.
    if (device_) {
        const Reply bySource = Call(kZone, "getZoneOfSource", {QString::fromStdString(address_)});
        if (!bySource.error.empty()) {
            Fail(bySource.error);
            return std::nullopt;
        }
        if (!FirstString(bySource).isEmpty())
            return FirstString(bySource);
        if (const QString interface = InterfaceTowards(*device_); !interface.isEmpty()) {
            const Reply byInterface = Call(kZone, "getZoneOfInterface", {interface});
            if (!byInterface.error.empty()) {
                Fail(byInterface.error);
                return std::nullopt;
            }
            if (!FirstString(byInterface).isEmpty())
                return FirstString(byInterface);
        }
    }
    const Reply byDefault = Call(kMain, "getDefaultZone");
    if (!byDefault.error.empty() || FirstString(byDefault).isEmpty()) {
        Fail(byDefault.error.empty() ? "firewalld getDefaultZone: no zone" : byDefault.error);
        return std::nullopt;
    }
    return FirstString(byDefault);
}

bool FirewalldProfile::Blocks(bool& enabled) {
    const std::optional<QString> zone = DeviceZone();
    if (!zone)
        return false;
    const Reply settings = Call(kZone, "getZoneSettings2", {*zone});
    if (!settings.error.empty() || settings.arguments.isEmpty()) {
        Fail(settings.error);
        return false;
    }
    const QVariantMap map = qdbus_cast<QVariantMap>(settings.arguments.first());
    const QString target = map.value("target").toString();
    // A zone with target ACCEPT lets everything in, so the firewall counts as off for the device
    // whatever its rules say.
    if (target == "ACCEPT") {
        enabled = false;
        return true;
    }
    bool admitted = false;
    bool blocked = false;
    QString doubt;
    for (const QString& rule : map.value("rich_rules").toStringList()) {
        const RuleMatch match = JudgeRichRule(rule, device_);
        admitted = admitted || match == RuleMatch::Admits;
        blocked = blocked || match == RuleMatch::Blocks;
        if (match == RuleMatch::Unknown && doubt.isEmpty())
            doubt = rule;
    }
    // Single ports are passed over, but an open range raises doubt since it may cover the port the
    // device connects to.
    for (const auto& [port, protocol] : Ports(map.value("ports")))
        if (port.contains('-') && doubt.isEmpty())
            doubt = "port " + port + "/" + protocol;
    if (admitted && blocked)
        doubt = "rich rules that both accept and refuse the device";
    // Doubt is set aside only when some rule blocks the device and none admits it; for example a
    // drop rule for the device plus an ipset rule still gives enabled = true.
    if (!doubt.isEmpty() && !(blocked && !admitted)) {
        Fail("firewalld: cannot tell whether the device can connect back (zone " + zone->toStdString() +
             ": " + doubt.toStdString() + ")");
        return false;
    }
    // With no rule admitting the device, any target other than ACCEPT counts as blocking it.
    enabled = !admitted;
    return true;
}

bool FirewalldProfile::AddAllowance() {
    if (!device_) {
        Fail("firewalld: \"" + address_ + "\" is not an IPv4 address to allow");
        return false;
    }
    // Once the rule is in, a repeated call adds no second copy.
    if (addedTo_)
        return true;
    const std::optional<QString> zone = DeviceZone();
    if (!zone)
        return false;
    const Reply added = Call(kZone, "addRichRule", {*zone, AllowanceRule(address_), 0});
    if (!added.error.empty()) {
        Fail(added.error);
        return false;
    }
    addedTo_ = *zone;
    return true;
}

bool FirewalldProfile::RemoveAllowance() {
    if (!addedTo_)
        return true;
    const QString zone = *addedTo_;
    addedTo_.reset();
    const Reply present = Call(kZone, "queryRichRule", {zone, AllowanceRule(address_)});
    if (!present.error.empty()) {
        Fail(present.error);
        return false;
    }
    // A rule no longer present counts as removed without a removeRichRule call.
    if (present.arguments.isEmpty() || !present.arguments.first().toBool())
        return true;
    const Reply removed = Call(kZone, "removeRichRule", {zone, AllowanceRule(address_)});
    if (!removed.error.empty()) {
        Fail(removed.error);
        return false;
    }
    return true;
}

} // namespace firewall
