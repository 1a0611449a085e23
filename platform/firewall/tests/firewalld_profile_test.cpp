/*
 * Runs FirewalldProfile and HostManager against the fake_firewalld program on a private D-Bus that
 * the process uses as its system bus. Each case starts that program with options that shape its
 * zones, sources, interfaces, rich rules or authorization. It then checks which zone's verdict the
 * profile reads for the device, that switching off adds exactly one runtime rich rule to that
 * zone, and that Restore or dropping the profile takes the rule out again.
 */
#include "platform/firewall/firewalld_profile.h"
#include "platform/firewall/host_manager.h"
#include "platform/firewall/tests/private_bus.h"
#include "tests/support/netns.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <gtest/gtest.h>

namespace {

// firewalld's zone calls answered by a stand-in built from its D-Bus interface, on a bus of the
// test's own.
class FirewalldProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty error means the bus runs; otherwise a CI run fails outright and a local run
        // skips the test.
        if (bus_.Error().empty())
            return;
        if (vxtest::RunningInCi())
            FAIL() << "no private bus: " << bus_.Error();
        GTEST_SKIP() << "no private bus: " << bus_.Error();
    }

    static QCoreApplication& App() {
        // argc and argv are static because QCoreApplication keeps references to them for its whole
        // life, and the one static app is shared by every test.
        static int argc = 1;
        static char name[] = "firewall_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        return app;
    }

    // The runtime rich rules of `zone`, as firewalld reports them.
    static QStringList RichRules(const QString& zone) {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.fedoraproject.FirewallD1", "/org/fedoraproject/FirewallD1",
                                           "org.fedoraproject.FirewallD1.zone", "getZoneSettings2");
        call.setArguments({zone});
        // systemBus() reaches the private bus, since PrivateSystemBus set DBUS_SYSTEM_BUS_ADDRESS
        // before the first connection.
        const QDBusMessage reply = QDBusConnection::systemBus().call(call);
        return qdbus_cast<QVariantMap>(reply.arguments().value(0)).value("rich_rules").toStringList();
    }

    // Declared before bus_, and members are built in declaration order, so the application exists
    // before the bus connects through Qt.
    QCoreApplication& app_ = App();
    fwtest::PrivateSystemBus bus_;
};

TEST_F(FirewalldProfileTest, JudgesTheZoneThatAppliesToTheDevice) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* device;
        int expected; // 1: blocks, 0: admits, -1: cannot tell
    } cases[] = {
        {"the default zone", {}, "192.0.2.10", 1},
        {"the default zone, device unknown", {}, "", 1},
        {"an accepting default zone", {"--default", "trusted"}, "192.0.2.10", 0},
        {"the device's source zone accepts", {"--source", "192.0.2.10=trusted"}, "192.0.2.10", 0},
        {"a network's source zone drops",
         {"--default", "trusted", "--source", "192.0.2.10=drop"},
         "192.0.2.10",
         1},
        {"the interface's zone accepts", {"--interface", "lo=trusted"}, "127.0.0.1", 0},
        {"a rich rule accepts the device",
         {"--rich", "public=rule family=\"ipv4\" source address=\"192.0.2.0/24\" accept"},
         "192.0.2.10",
         0},
        {"a rich rule accepts another host",
         {"--rich", "public=rule family=\"ipv4\" source address=\"198.51.100.1\" accept"},
         "192.0.2.10",
         1},
        {"a rich rule for one port",
         {"--rich", "public=rule family=\"ipv4\" source address=\"192.0.2.10\" port port=\"22\" "
                    "protocol=\"tcp\" accept"},
         "192.0.2.10",
         1},
        {"a rich rule, device unknown",
         {"--rich", "public=rule family=\"ipv4\" source address=\"192.0.2.10\" accept"},
         "",
         -1},
    };
    for (const auto& c : cases) {
        // Each case restarts fake_firewalld, so no zone setting carries over from the case before.
        ASSERT_TRUE(bus_.StartFirewalld(c.arguments)) << c.name;
        firewall::FirewalldProfile profile(c.device);
        bool on = false;
        const bool read = profile.get_FirewallEnabled(on);
        // A failed read maps to -1, otherwise on maps to 1 and off to 0; LastProblem is printed to
        // explain a mismatch.
        EXPECT_EQ(!read ? -1 : on ? 1 : 0, c.expected) << c.name << ": " << profile.LastProblem();
    }
}

TEST_F(FirewalldProfileTest, IsChosenFirstAndItsAllowanceIsOneRuntimeRuleRemovedAtRestoreOrFatalEnd) {
    ASSERT_TRUE(bus_.StartFirewalld({"--source", "192.0.2.10=drop"}));
    firewall::HostManager manager;
    EXPECT_TRUE(manager.Present());
    firewall::Profile profile = manager.CurrentProfile("192.0.2.10");
    // HostManager must prefer firewalld here, so the profile it hands out is a FirewalldProfile.
    ASSERT_NE(dynamic_cast<firewall::FirewalldProfile*>(profile.get()), nullptr);

    ASSERT_TRUE(firewall::IsOn(profile));
    bool switched_off = false;
    ASSERT_TRUE(firewall::SwitchOff(profile, switched_off)) << profile->LastProblem();
    EXPECT_TRUE(switched_off);
    // The device's source binding puts it in the drop zone, so the allowance lands there as the
    // single rule AllowanceRule builds.
    EXPECT_EQ(RichRules("drop"), QStringList{firewall::FirewalldProfile::AllowanceRule("192.0.2.10")})
        << "in the zone that applies to the device";
    EXPECT_FALSE(firewall::IsOn(profile));
    EXPECT_TRUE(firewall::Restore(profile)) << profile->LastProblem();
    EXPECT_TRUE(RichRules("drop").isEmpty());

    ASSERT_TRUE(firewall::SwitchOff(profile, switched_off));
    // Dropping the last reference without Restore must still remove the rule added just before.
    profile.reset();
    EXPECT_TRUE(RichRules("drop").isEmpty()) << "let go of on a fatal path";
}

TEST_F(FirewalldProfileTest, WithoutAuthorizationTheSwitchFailsAndSaysWhichWasMissing) {
    // With --not-authorized, fake_firewalld refuses changes, so the problem text must name the
    // polkit action and the firewall must still read as on.
    ASSERT_TRUE(bus_.StartFirewalld({"--not-authorized"}));
    auto profile = std::make_shared<firewall::FirewalldProfile>("192.0.2.10");
    bool switched_off = false;
    EXPECT_FALSE(firewall::SwitchOff(profile, switched_off));
    EXPECT_FALSE(switched_off);
    EXPECT_NE(profile->LastProblem().find("polkit authorization org.fedoraproject.FirewallD1.all"),
              std::string::npos)
        << profile->LastProblem();
    EXPECT_TRUE(firewall::IsOn(profile)) << "nothing changed";
}

} // namespace
