/*
 * Tests the reply assembler and the data address helpers against tables of inputs and expected
 * results. Assembler cases feed lines one at a time until the assembler stops asking for more,
 * then check how many lines it used, the reply code and the text joined with CR LF. A separate
 * case checks that a reply which never ends is cut off. Address cases check the ports parsed from
 * EPSV and PASV replies and the PORT or EPRT command built for IPv4 and IPv6 listening addresses.
 */
#include "platform/wininet/data_address.h"
#include "platform/wininet/ftp_reply.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

namespace vx::wininet {
namespace {

struct AssemblyCase {
    std::vector<std::string> lines;
    // How many of the lines make the reply; the rest belong to the next one.
    std::size_t used;
    int code;
    std::string text;
};

TEST(FtpReplyAssembler, ReadsWholeRepliesAndNothingMore) {
    // Per these cases, a line without a leading number gives code 0. A multi-line reply ends only
    // at a line that starts with its own code followed by a space or nothing, so "2201 not the
    // end" and "200 inside" do not end it but a bare "220" does.
    const AssemblyCase cases[] = {
        {{"200 ok"}, 1, 200, "200 ok"},
        {{"230"}, 1, 230, "230"},
        {{"2"}, 1, 0, "2"},
        {{""}, 1, 0, ""},
        {{"VX-T4 says hello"}, 1, 0, "VX-T4 says hello"},
        {{"123-VX-T4: 410", "200 inside", "123-still inside", "123 end", "200 next"},
         4,
         123,
         "123-VX-T4: 410\r\n200 inside\r\n123-still inside\r\n123 end"},
        {{"220-a", "220", "331 next"}, 2, 220, "220-a\r\n220"},
        {{"220-a", "2201 not the end", "220 end"}, 3, 220, "220-a\r\n2201 not the end\r\n220 end"},
    };
    for (const AssemblyCase& each : cases) {
        ReplyAssembler assembler;
        std::size_t fed = 0;
        ReplyAssembler::Progress progress = ReplyAssembler::Progress::NeedMore;
        // Feeding stops at the first result other than NeedMore, so `fed` counts the lines the
        // reply took: the 123 case stops after "123 end" with fed 4, and "200 next" is never read.
        while (progress == ReplyAssembler::Progress::NeedMore && fed < each.lines.size())
            progress = assembler.AddLine(each.lines[fed++]);
        ASSERT_EQ(progress, ReplyAssembler::Progress::Complete) << each.text;
        EXPECT_EQ(fed, each.used) << each.text;
        const FtpReply reply = assembler.Take();
        EXPECT_EQ(reply.code, each.code);
        EXPECT_EQ(reply.text, each.text);
    }
}

TEST(FtpReplyAssembler, EndlessReplyIsNotFollowed) {
    ReplyAssembler assembler;
    ASSERT_EQ(assembler.AddLine("200-start"), ReplyAssembler::Progress::NeedMore);
    const std::string line(1000, 'x');
    ReplyAssembler::Progress progress = ReplyAssembler::Progress::NeedMore;
    std::size_t lines = 0;
    // At most 1000 lines of 1000 bytes are fed, and the next check requires TooLong to come before
    // twice kMaxReplyBytes have been fed.
    while (progress == ReplyAssembler::Progress::NeedMore && lines++ < 1000)
        progress = assembler.AddLine(line);
    EXPECT_EQ(progress, ReplyAssembler::Progress::TooLong);
    EXPECT_LT(lines * line.size(), 2 * ReplyAssembler::kMaxReplyBytes);
}

TEST(FtpDataAddress, PassivePortsFromReplies) {
    struct Case {
        const char* reply;
        std::optional<std::uint16_t> epsv;
        std::optional<std::uint16_t> pasv;
    };
    const Case cases[] = {
        {"229 Entering Extended Passive Mode (|||40000|)", 40000, std::nullopt},
        {"229 ok (!!!21!)", 21, std::nullopt},
        {"229 (|||0|)", std::nullopt, std::nullopt},
        {"229 (|||70000|)", std::nullopt, std::nullopt},
        {"229 (|||40000)", std::nullopt, std::nullopt},
        {"229 (||", std::nullopt, std::nullopt},
        {"227 Entering Passive Mode (127,0,0,1,156,64).", std::nullopt, 40000},
        {"227 =10,1,2,3,0,21", std::nullopt, 21},
        {"227 (127,0,0,1,256,1)", std::nullopt, std::nullopt},
        {"227 (127,0,0,1,156)", std::nullopt, std::nullopt},
        {"227 (127,0,0,1,0,0)", std::nullopt, std::nullopt},
        {"227", std::nullopt, std::nullopt},
    };
    // Each reply goes to both parsers, so each must reject the other's format as well as its own
    // malformed forms. EPSV accepts any repeated delimiter but rejects port 0, ports above 65535
    // and a missing closing delimiter. PASV gives p1 * 256 + p2, so 156,64 is 40000, and it
    // rejects numbers above 255, fewer than six numbers and port 0.
    for (const Case& each : cases) {
        EXPECT_EQ(EpsvPort(each.reply), each.epsv) << each.reply;
        EXPECT_EQ(PasvPort(each.reply), each.pasv) << each.reply;
    }
}

TEST(FtpDataAddress, PortCommandNamesTheListeningAddress) {
    SocketAddress v4;
    // The addresses are built by hand in the storage, and length tells which sockaddr size is in
    // use.
    auto* in4 = reinterpret_cast<sockaddr_in*>(&v4.storage);
    in4->sin_family = AF_INET;
    ::inet_pton(AF_INET, "192.168.0.10", &in4->sin_addr);
    v4.length = sizeof(sockaddr_in);
    v4.SetPort(40000);
    // Port 40000 is written as 156,64 because 156 * 256 + 64 = 40000.
    EXPECT_EQ(PortCommand(v4), "PORT 192,168,0,10,156,64");

    SocketAddress v6;
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&v6.storage);
    in6->sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, "::1", &in6->sin6_addr);
    v6.length = sizeof(sockaddr_in6);
    v6.SetPort(21);
    // The IPv6 address gets EPRT, with 2 as the family field and the port in decimal.
    EXPECT_EQ(PortCommand(v6), "EPRT |2|::1|21|");
}

} // namespace
} // namespace vx::wininet
