/*
 * Loads real nft rulesets into the test's own network namespace and checks how NftProfile judges a
 * new TCP connection from the device. Every input chain of every table must let the connection
 * through, and jumps and returns are followed. Rules whose effect cannot be settled, such as rate
 * limits or port ranges, leave the answer open.
 */
#include "platform/firewall/nft_profile.h"
#include "platform/firewall/tests/nft_ruleset.h"
#include "tests/support/netns.h"

#include <gtest/gtest.h>

namespace {

using fwtest::DroppingInput;

struct JudgeCase {
    const char* name;
    std::string ruleset;
    const char* device; // "" when not known yet
    // 1: blocks, 0: admits, -1: cannot tell
    int expected;
};

// Each ruleset is loaded for real and read back through nft, as the profile reads it.
TEST(NftJudge, FollowsANewTcpConnectionFromTheDeviceThroughEveryInputChain) {
    // LoadRuleset flushes the whole ruleset, so the test must hold a network namespace of its own
    // before anything loads.
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    // A rule for one fixed port or for UDP does not admit the connection, while a port range
    // might, so it yields -1. An ip6 table and an output chain have no say over an incoming IPv4
    // connection.
    const JudgeCase cases[] = {
        {"no ruleset", "", "192.0.2.10", 0},
        {"policy drop", DroppingInput(), "192.0.2.10", 1},
        {"policy drop, device unknown", DroppingInput(), "", 1},
        {"the device accepted", DroppingInput("  ip saddr 192.0.2.10 accept\n"), "192.0.2.10", 0},
        {"another host accepted", DroppingInput("  ip saddr 192.0.2.11 accept\n"), "192.0.2.10", 1},
        {"its network accepted", DroppingInput("  ip saddr 192.0.2.0/24 accept\n"), "192.0.2.10", 0},
        {"a set holding the device", DroppingInput("  ip saddr { 198.51.100.1, 192.0.2.10 } accept\n"),
         "192.0.2.10", 0},
        {"an address rule, device unknown", DroppingInput("  ip saddr 192.0.2.10 accept\n"), "", -1},
        {"only a fixed port accepted", DroppingInput("  ip saddr 192.0.2.10 tcp dport 22 accept\n"),
         "192.0.2.10", 1},
        {"udp accepted", DroppingInput("  ip saddr 192.0.2.10 udp dport 53 accept\n"), "192.0.2.10", 1},
        {"a port range accepted", DroppingInput("  tcp dport 1024-65535 accept\n"), "192.0.2.10", -1},
        {"loopback accepted, device on loopback", DroppingInput("  iifname \"lo\" accept\n"), "127.0.0.1", 0},
        {"loopback accepted, device elsewhere", DroppingInput("  iifname \"lo\" accept\n"), "192.0.2.10", 1},
        {"accepted in a jumped-to chain",
         "table inet filter {\n chain allow {\n  ip saddr 192.0.2.10 accept\n }\n}\n" +
             DroppingInput("  jump allow\n"),
         "192.0.2.10", 0},
        {"returned from a jumped-to chain",
         "table inet filter {\n chain allow {\n  ip saddr 192.0.2.10 return\n  accept\n }\n}\n" +
             DroppingInput("  jump allow\n"),
         "192.0.2.10", 1},
        {"a limit cannot be judged", DroppingInput("  ip saddr 192.0.2.10 limit rate 10/second accept\n"),
         "192.0.2.10", -1},
        {"new connections rejected under an accepting policy",
         "table ip filter {\n chain input {\n  type filter hook input priority 0; policy accept;\n"
         "  ct state new reject\n }\n}\n",
         "192.0.2.10", 1},
        {"one fixed port dropped",
         "table ip filter {\n chain input {\n  type filter hook input priority 0;\n"
         "  tcp dport 22 drop\n }\n}\n",
         "192.0.2.10", 0},
        {"one table admits, another drops",
         DroppingInput("  ip saddr 192.0.2.10 accept\n") + DroppingInput("", "ip"), "192.0.2.10", 1},
        {"only IPv6 filtered", DroppingInput("", "ip6"), "192.0.2.10", 0},
        {"a blocking output chain only",
         "table inet filter {\n chain output {\n  type filter hook output priority 0; policy drop;\n }\n}\n",
         "192.0.2.10", 0},
    };
    for (const JudgeCase& c : cases) {
        // Stops the test when nft rejects a ruleset, instead of judging whatever was left loaded.
        ASSERT_NO_FATAL_FAILURE(fwtest::LoadRuleset(c.ruleset)) << c.name;
        firewall::NftProfile profile(c.device);
        bool on = false;
        const bool read = profile.get_FirewallEnabled(on);
        // A failed read is -1, matching the encoding of expected.
        const int judged = !read ? -1 : on ? 1 : 0;
        EXPECT_EQ(judged, c.expected) << c.name << ": " << profile.LastProblem();
        // LastProblem must be set exactly when the read fails and must stay empty whenever a
        // judgement is given.
        EXPECT_EQ(profile.LastProblem().empty(), read)
            << c.name << ": a doubt is explained, a judgement is not";
    }
}

} // namespace
