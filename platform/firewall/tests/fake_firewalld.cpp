// A stand-in for firewalld on a private bus: the runtime zone calls that the firewall layer makes,
// with the replies and errors that firewalld's D-Bus interface defines, over zones given on the
// command line. It serves the bus in DBUS_SYSTEM_BUS_ADDRESS until it is stopped.
//
//   fake_firewalld [--default ZONE] [--zone NAME=TARGET]... [--source ADDRESS=ZONE]...
//                  [--interface NAME=ZONE]... [--rich ZONE=RULE]... [--not-authorized]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

// The bus name and object path that firewalld's clients address.
const QString kService = "org.fedoraproject.FirewallD1";
const QString kPath = "/org/fedoraproject/FirewallD1";

// A new zone gets the "default" target and no rich rules.
struct Zone {
    QString target = "default";
    QStringList richRules;
};

// Answers every method call itself, on every path below the registered one, from the maps held
// here.
class FakeFirewalld : public QDBusVirtualObject {
public:
    QString defaultZone = "public";
    // Three zones exist before any options apply; --zone and --rich may change them or add more.
    QMap<QString, Zone> zones{{"public", {}}, {"trusted", {"ACCEPT", {}}}, {"drop", {"DROP", {}}}};
    // Maps an address or interface to a zone name; a name that is absent yields an empty zone name
    // in the reply.
    QMap<QString, QString> sourceZones;
    QMap<QString, QString> interfaceZones;
    // When false, only rule changes are refused; queries still answer.
    bool authorized = true;

    // Describes both interfaces with their argument signatures so callers can introspect them.
    QString introspect(const QString&) const override {
        return "<interface name=\"org.fedoraproject.FirewallD1\">"
               "<method name=\"getDefaultZone\"><arg type=\"s\" direction=\"out\"/></method></interface>"
               "<interface name=\"org.fedoraproject.FirewallD1.zone\">"
               "<method name=\"getZoneOfSource\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
               "direction=\"out\"/></method>"
               "<method name=\"getZoneOfInterface\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
               "direction=\"out\"/></method>"
               "<method name=\"getZoneSettings2\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" "
               "direction=\"out\"/></method>"
               "<method name=\"addRichRule\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
               "direction=\"in\"/>"
               "<arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"out\"/></method>"
               "<method name=\"removeRichRule\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
               "direction=\"in\"/><arg type=\"s\" direction=\"out\"/></method>"
               "<method name=\"queryRichRule\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
               "direction=\"in\"/><arg type=\"b\" direction=\"out\"/></method></interface>";
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        // Every message gets a reply, an error one included, and is reported as handled.
        bus.send(Answer(message));
        return true;
    }

private:
    // Builds firewalld's generic exception, with the error code leading the detail text, such as
    // "INVALID_ZONE: work".
    static QDBusMessage Error(const QDBusMessage& message, const QString& code, const QString& detail) {
        return message.createErrorReply("org.fedoraproject.FirewallD1.Exception", code + ": " + detail);
    }

    QDBusMessage Answer(const QDBusMessage& message) {
        const QString method = message.member();
        const QList<QVariant> in = message.arguments();
        // A missing argument reads as an empty string, which fails the zone check below.
        const auto arg = [&](int i) { return i < in.size() ? in[i].toString() : QString(); };
        if (method == "getDefaultZone")
            return message.createReply(defaultZone);
        if (method == "getZoneOfSource")
            return message.createReply(sourceZones.value(arg(0)));
        if (method == "getZoneOfInterface")
            return message.createReply(interfaceZones.value(arg(0)));
        // Every remaining method takes a zone as its first argument, so an unknown zone is
        // rejected before the method is even checked, unknown method names included.
        if (!zones.contains(arg(0)))
            return Error(message, "INVALID_ZONE", arg(0));
        Zone& zone = zones[arg(0)];
        if (method == "getZoneSettings2") {
            QVariantMap settings;
            settings["target"] = zone.target;
            // The "rich_rules" key is left out entirely when the zone has none.
            if (!zone.richRules.isEmpty())
                settings["rich_rules"] = zone.richRules;
            return message.createReply(QVariant::fromValue(settings));
        }
        if (method == "queryRichRule")
            return message.createReply(zone.richRules.contains(arg(1)));
        if (method == "addRichRule" || method == "removeRichRule") {
            if (!authorized)
                return message.createErrorReply("org.fedoraproject.FirewallD1.NotAuthorizedException",
                                                "org.fedoraproject.FirewallD1.all");
            const bool adding = method == "addRichRule";
            // Adding a rule that is present or removing one that is absent is refused with
            // firewalld's error codes, and the zone is left unchanged.
            if (zone.richRules.contains(arg(1)) == adding)
                return Error(message, adding ? "ALREADY_ENABLED" : "NOT_ENABLED", arg(1));
            if (adding)
                zone.richRules.append(arg(1));
            else
                zone.richRules.removeAll(arg(1));
            // A successful change replies with the zone name.
            return message.createReply(arg(0));
        }
        return message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", method);
    }
};

} // namespace

// Reads the options into the object before registering, so every call sees the configured zones.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    FakeFirewalld firewalld;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString option = arguments[i];
        if (option == "--not-authorized") {
            firewalld.authorized = false;
            continue;
        }
        // An option other than --not-authorized that has no value ends the program with 64.
        if (i + 1 >= arguments.size())
            return 64;
        const QString value = arguments[++i];
        // Splits at the first '=', so rich rule text may contain more '=' signs.
        const QString key = value.section('=', 0, 0);
        const QString rest = value.section('=', 1);
        if (option == "--default")
            firewalld.defaultZone = value;
        else if (option == "--zone")
            firewalld.zones[key].target = rest;
        else if (option == "--source")
            firewalld.sourceZones[key] = rest;
        else if (option == "--interface")
            firewalld.interfaceZones[key] = rest;
        else if (option == "--rich")
            firewalld.zones[key].richRules.append(rest);
        else
            return 64;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    // Exits with 1 and the bus error if either the object or the service name cannot be
    // registered.
    if (!bus.registerVirtualObject(kPath, &firewalld) || !bus.registerService(kService)) {
        std::fprintf(stderr, "fake_firewalld: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return app.exec();
}
