/*
 * Checks how NftProfile lets the device in while switched off: it adds one marked rule to each
 * input chain that would drop the device. Restore, or dropping the profile, removes exactly those
 * rules, and rules loaded anew in between are left alone. Addresses that are not IPv4 are refused.
 * Every test starts from two closed input chains and one open one.
 */
#include "platform/firewall/nft_profile.h"
#include "platform/firewall/tests/nft_ruleset.h"
#include "tests/support/netns.h"

#include <gtest/gtest.h>

namespace {

using fwtest::DroppingInput;
using fwtest::ListRuleset;
using fwtest::LoadRuleset;

const std::string kDevice = "127.0.0.1";

// Two tables, each with an input chain that would drop the device, and one that lets it in.
const std::string kTwoClosedChains =
    DroppingInput() + DroppingInput("", "ip") +
    "table ip open {\n chain input {\n  type filter hook input priority 10;\n"
    "  policy accept;\n }\n}\n";

class NftProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        VX_REQUIRE_OWN_NETWORK_NAMESPACE();
        // Keeps nft's listing of the starting ruleset, so tests can prove that nothing else
        // changed.
        ASSERT_NO_FATAL_FAILURE(LoadRuleset(kTwoClosedChains));
        before_ = ListRuleset();
    }

    int Allowances() const {
        const std::string listed = ListRuleset();
        const std::string marker = firewall::NftProfile::Marker(kDevice);
        int count = 0;
        // Counts every occurrence of the device's marker in the listing; searching on from at + 1
        // finds the next one without counting the same one twice.
        for (std::size_t at = listed.find(marker); at != std::string::npos; at = listed.find(marker, at + 1))
            ++count;
        return count;
    }

    std::string before_;
};

TEST_F(NftProfileTest, SwitchingOffAllowsTheDeviceInEachClosedChainAndRestoreRemovesExactlyThat) {
    auto profile = std::make_shared<firewall::NftProfile>(kDevice);
    ASSERT_TRUE(firewall::IsOn(profile));
    bool switched_off = false;
    ASSERT_TRUE(firewall::SwitchOff(profile, switched_off)) << profile->LastProblem();
    EXPECT_TRUE(switched_off);
    // Two allowances: one per closed chain, and none in the open table, whose policy already
    // accepts.
    EXPECT_EQ(Allowances(), 2) << ListRuleset();
    EXPECT_FALSE(firewall::IsOn(profile)) << "the device is let in";
    // Another address is still blocked, so the allowance covers the device alone.
    EXPECT_TRUE(firewall::IsOn(std::make_shared<firewall::NftProfile>("127.0.0.2"))) << "only the device";

    EXPECT_TRUE(firewall::Restore(profile)) << profile->LastProblem();
    EXPECT_EQ(ListRuleset(), before_);
    EXPECT_TRUE(firewall::IsOn(profile));
}

TEST_F(NftProfileTest, TheAllowanceGoesWithTheProfile) {
    {
        auto profile = std::make_shared<firewall::NftProfile>(kDevice);
        bool switched_off = false;
        ASSERT_TRUE(firewall::SwitchOff(profile, switched_off));
        ASSERT_EQ(Allowances(), 2);
    }
    // Leaving the scope destroys the only reference, which must take both allowances out without a
    // Restore.
    EXPECT_EQ(ListRuleset(), before_) << "dropped without a restore";
}

TEST_F(NftProfileTest, RestoreLeavesARulesetLoadedAnewInTheMeantimeAlone) {
    auto profile = std::make_shared<firewall::NftProfile>(kDevice);
    bool switched_off = false;
    ASSERT_TRUE(firewall::SwitchOff(profile, switched_off));
    // The new tables number their rules from the start again: our handles now name their rules.
    const std::string reloaded =
        DroppingInput("  ip saddr 127.0.0.1 tcp dport 22 accept\n  counter\n  counter\n") +
        DroppingInput("  counter\n  counter\n  counter\n", "ip");
    ASSERT_NO_FATAL_FAILURE(LoadRuleset(reloaded));
    const std::string after_reload = ListRuleset();
    // Restore's result is ignored; only the unchanged listing counts.
    firewall::Restore(profile);
    EXPECT_EQ(ListRuleset(), after_reload);
}

TEST_F(NftProfileTest, AnAddressThatIsNotIpv4CannotBeAllowed) {
    // An empty string, a host name, an IPv6 address and free text must all fail before any rule is
    // written.
    for (const char* address : {"", "device.local", "::1", "IP Address"}) {
        auto profile = std::make_shared<firewall::NftProfile>(address);
        bool switched_off = false;
        EXPECT_FALSE(firewall::SwitchOff(profile, switched_off)) << address;
        EXPECT_FALSE(switched_off) << address;
        EXPECT_NE(profile->LastProblem().find("not an IPv4 address"), std::string::npos) << address;
    }
    EXPECT_EQ(ListRuleset(), before_);
}

} // namespace
