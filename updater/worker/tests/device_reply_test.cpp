/*
 * Checks the reply parsing and version helpers against fixed cases: reply-code matching,
 * acceptance of the identity answer, the 31-character identity text, the camera-head code, the
 * build token, the split into four version parts, and byte-wise version comparison. Each
 * table-driven test streams the failing input with its expectation, so a failure names its own
 * case.
 */
#include "updater/worker/device_reply.h"
#include "updater/worker/device_version.h"

#include <gtest/gtest.h>

using namespace vxfarsend;

namespace {

TEST(ReplyHasCode, JudgesOnlyTheFirstThreeCharacters) {
    struct Case {
        std::string_view reply, code;
        bool has;
    };
    // Only the first three characters decide, so "2009 anything" still matches "200". The
    // four-byte view "20\0x" shows the view's length is used rather than a terminating NUL, and it
    // fails on the '\0' in third place.
    const Case cases[] = {
        {"200 Command okay.", "200", true},
        {"200", "200", true},
        {"2009 anything", "200", true},
        {"2", "200", false},
        {"20", "200", false},
        {"", "200", false},
        {"550 No such directory.", "200", false},
        {"500 EXCM c_tarvo", "500", true},
        {std::string_view("20\0x", 4), "200", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyHasCode(c.reply, c.code), c.has) << c.reply;
}

TEST(IdentityAnswer, IsAcceptedWithCode123AndTheFamilyPrefix) {
    struct Case {
        std::string_view reply;
        bool accepted;
    };
    const Case cases[] = {
        {"123 VX-T4: 410.12.3.B7 x", true},
        {"123 no family here", false},
        {"200 VX-T4: 410.12.3.B7", false},
        {"12", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentityAccepted(c.reply), c.accepted) << c.reply;
}

TEST(IdentityAnswer, TextIsThe31CharactersFromTheFirstVx) {
    const std::string reply = "123-Info: VX-T4: 410.12.3.B7 ABCDEF 0200 tail that is long";
    // "123-Info: " is ten characters, so the first "VX" sits at index 10 and the text is the 31
    // characters from there. A shorter reply gives what remains ("VXT4"), and a reply without "VX"
    // gives empty text.
    EXPECT_EQ(IdentityText(reply), reply.substr(10, 31));
    EXPECT_EQ(IdentityText("123 VXT4"), "VXT4");
    EXPECT_EQ(IdentityText("123 none"), "");
}

TEST(IdentityAnswer, CameraCodeStands34AfterTheFirstVxOfTheWholeReply) {
    const std::string identity = "VX-T4: 410.12.3.B7 build 123456"; // 31 characters
    ASSERT_EQ(identity.size(), 31u);
    // With "123 " in front, "VX" starts at index 4, so the code begins at 4 + 34 = 38, just after
    // the 31-character identity and three spaces. It takes "0200" here, fewer characters when the
    // reply ends early ("01"), and nothing when the reply ends at the identity.
    EXPECT_EQ(CameraHeadCode("123 " + identity + "   0200 rest"), "0200");
    EXPECT_EQ(CameraHeadCode("123 " + identity + "   01"), "01");
    EXPECT_EQ(CameraHeadCode("123 " + identity), "");
}

TEST(IdentityAnswer, BuildTokenFollowsTheThirdDot) {
    // The token runs from the character after the third dot to the next space or the end; "410.12"
    // has only one dot, so it yields empty.
    EXPECT_EQ(InstalledBuildToken("VX-T4: 410.12.3.B7C1D2 0100"), "B7C1D2");
    EXPECT_EQ(InstalledBuildToken("VX-T4: 410.12.3.B7"), "B7");
    EXPECT_EQ(InstalledBuildToken("VX-T4: 410.12"), "");
}

TEST(ParseDeviceVersion, SplitsFromIndexSevenAtTheDots) {
    struct Case {
        std::string_view identity;
        std::array<std::string, 4> parts;
    };
    // "VX-T4: " is seven characters, so parts begin at the version digits; the
    // one-character-shorter "VXT4: " starts a digit late. Dots past the fourth part are ignored,
    // and absent parts stay empty.
    const Case cases[] = {
        {"VX-T4: 410.12.3.B7 and more text", {"410", "12", "3", "B7"}},
        {"VXT4: 410.12.3.B7 x", {"10", "12", "3", "B7"}}, // the compact model name skips a digit
        {"VX-T4: 310.1.2.3", {"310", "1", "2", "3"}},
        {"VX-T4: 310", {"310", "", "", ""}},
        {"VX-T4", {"", "", "", ""}},
        {"VX-T4: 1.2.3.4.5.6", {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDeviceVersion(c.identity).parts, c.parts) << c.identity;
}

TEST(VersionAtLeast, ComparesByteByByteOverTheLongerText) {
    struct Case {
        std::string_view a, b;
        bool atLeast;
    };
    // The comparison works on bytes rather than numbers: "2100" loses to "310" on '2' < '3', and
    // "31" loses to "310" by being shorter while matching the same first bytes. Two empty texts
    // count as equal, so the result is true.
    const Case cases[] = {
        {"410", "310", true},  {"310", "310", true}, {"31", "310", false}, {"2100", "310", false},
        {"3100", "310", true}, {"", "310", false},   {"", "", true},       {"191", "410", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionAtLeast(c.a, c.b), c.atLeast) << c.a << " vs " << c.b;
    // These expectations fit the flag picking the first version (410, at least 310) when true and
    // the second (200, below 310) when false.
    EXPECT_TRUE(SelectedVersionAtLeast(true, "410", "200", "310"));
    EXPECT_FALSE(SelectedVersionAtLeast(false, "410", "200", "310"));
}

} // namespace
