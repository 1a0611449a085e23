/*
 * Drives a real ufw inside the test's own network and mount namespaces, using copies of its
 * configuration. Checks how UfwProfile judges the device under various rules and default policies.
 * Also checks that its allowance is one marked rule, removed by Restore or by dropping the
 * profile, and that an operator's own rule for the device survives.
 */
#include "platform/firewall/tests/ufw_namespace.h"
#include "platform/firewall/ufw_profile.h"

#include <gtest/gtest.h>

namespace {

using firewall::RunCommand;

// Runs ufw with the arguments, records a non-fatal failure when it fails, and returns its standard
// output either way.
std::string Ufw(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"ufw"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const firewall::CommandResult result = RunCommand(argv);
    EXPECT_TRUE(result.Ok()) << result.Complaint();
    return result.out;
}

// ufw enabled with a default incoming policy of deny, inside the test's own namespaces.
class UfwProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first, because the namespaces cannot be entered once the process runs other
        // threads.
        FW_REQUIRE_OWN_UFW(scratch_);
        Ufw({"--force", "enable"});
        // Enabled reads the bind-mounted copy of ufw.conf, so this also shows that the copy is the
        // one in use.
        ASSERT_TRUE(firewall::UfwProfile::Enabled());
    }

    // ufw's own account of its rules; the tables it generates from them are rebuilt on each change.
    static std::string State() { return Ufw({"status", "verbose"}) + Ufw({"show", "added"}); }

    vxtest::ScratchDir scratch_;
};

TEST_F(UfwProfileTest, JudgesTheRulesInOrderThenTheDefaultPolicy) {
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> rules;
        const char* device;
        int expected; // 1: blocks, 0: admits, -1: cannot tell
    } cases[] = {
        {"deny incoming", {}, "192.0.2.10", 1},
        {"loopback is let in before the rules", {}, "127.0.0.1", 0},
        {"the device allowed", {{"allow", "from", "192.0.2.10"}}, "192.0.2.10", 0},
        {"its network allowed", {{"allow", "from", "192.0.2.0/24"}}, "192.0.2.10", 0},
        {"another host allowed", {{"allow", "from", "198.51.100.1"}}, "192.0.2.10", 1},
        {"only a port allowed", {{"allow", "22/tcp"}}, "192.0.2.10", 1},
        {"denied before allowed",
         {{"deny", "from", "192.0.2.10"}, {"allow", "from", "192.0.2.0/24"}},
         "192.0.2.10",
         1},
        {"an address rule, device unknown", {{"allow", "from", "192.0.2.10"}}, "", -1},
        {"everything allowed", {{"default", "allow", "incoming"}}, "192.0.2.10", 0},
    };
    for (const auto& c : cases) {
        // reset also turns ufw off and restores its default policies, so each case enables it
        // again from the same start.
        Ufw({"--force", "reset"});
        Ufw({"--force", "enable"});
        for (const std::vector<std::string>& rule : c.rules)
            Ufw(rule);
        firewall::UfwProfile profile(c.device);
        bool on = false;
        const bool read = profile.get_FirewallEnabled(on);
        EXPECT_EQ(!read ? -1 : on ? 1 : 0, c.expected) << c.name << ": " << profile.LastProblem();
    }
}

TEST_F(UfwProfileTest, SwitchingOffAllowsOnlyTheDeviceAndRestoreLeavesUfwAsItWas) {
    // An unrelated rule goes in first, so State can show that Restore leaves other rules in place.
    Ufw({"allow", "22/tcp"});
    const std::string before = State();
    const std::string device = "192.0.2.10";
    auto profile = std::make_shared<firewall::UfwProfile>(device);
    ASSERT_TRUE(firewall::IsOn(profile));
    bool switched_off = false;
    ASSERT_TRUE(firewall::SwitchOff(profile, switched_off)) << profile->LastProblem();
    EXPECT_TRUE(switched_off);
    EXPECT_FALSE(firewall::IsOn(profile));
    // Another address stays blocked, since the allowance names the device alone.
    EXPECT_TRUE(firewall::IsOn(std::make_shared<firewall::UfwProfile>("192.0.2.11")));
    EXPECT_TRUE(firewall::Restore(profile)) << profile->LastProblem();
    EXPECT_EQ(State(), before);

    ASSERT_TRUE(firewall::SwitchOff(profile, switched_off));
    // Switched off again and dropped without Restore, so the destructor must take the rule out.
    profile.reset();
    EXPECT_EQ(State(), before) << "let go of on a fatal path";
}

TEST_F(UfwProfileTest, AnOperatorsOwnRuleForTheDeviceIsNeverRemoved) {
    const std::string device = "192.0.2.10";
    auto profile = std::make_shared<firewall::UfwProfile>(device);
    bool switched_off = false;
    ASSERT_TRUE(firewall::SwitchOff(profile, switched_off));
    // The operator replaces our rule with one of their own while the run goes on.
    Ufw({"delete", "allow", "from", device});
    // The new rule has the same form but no marker comment, so neither Restore nor the destructor
    // may delete it.
    Ufw({"allow", "from", device});
    const std::string during = State();
    firewall::Restore(profile);
    profile.reset();
    EXPECT_EQ(State(), during);
}

} // namespace
