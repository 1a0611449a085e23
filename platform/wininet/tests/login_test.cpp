/*
 * Tests logging in through InternetConnectA against the scripted peer. For each script it checks
 * whether a handle comes back, the exact commands the client sent, and the last reply it recorded.
 * Other tests cover a port with nothing listening, a silent server under a short timeout, closing
 * the internet handle while a login is blocked, and arguments the client refuses. The WininetTest
 * fixture supplies internet_, Connect, LastReply and SetTimeout, along with the AfterLogin and
 * kGreeting script pieces.
 */
#include "platform/wininet/tests/wininet_fixture.h"

#include <future>

namespace vx::wininet::testing {
namespace {

using FtpLoginTest = WininetTest;

// loggedIn says whether Connect returns a handle. transcript lists the commands expected from the
// client, without the QUIT that the logged-in path adds.
struct LoginCase {
    const char* name;
    std::vector<Step> script;
    bool loggedIn;
    std::vector<std::string> transcript;
    std::string lastReply;
};

class FtpLoginCases : public WininetTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(FtpLoginCases, HandleOnlyAfterTheServerAcceptedTheLogin) {
    const LoginCase& expected = GetParam();
    ScriptedFtpPeer peer(expected.script);
    const HINTERNET connection = Connect(peer.Port());
    EXPECT_EQ(connection != nullptr, expected.loggedIn);
    EXPECT_EQ(LastReply(), expected.lastReply);
    if (connection != nullptr)
        EXPECT_TRUE(InternetCloseHandle(connection));
    std::vector<std::string> transcript = expected.transcript;
    // QUIT is expected only when a handle existed and was closed above.
    if (expected.loggedIn)
        transcript.push_back("QUIT");
    // Closing the internet handle ends the client side of the control connection, so Transcript,
    // which waits for the peer's loop to end, can return.
    InternetCloseHandle(internet_);
    internet_ = nullptr;
    EXPECT_EQ(peer.Transcript(), transcript);
}

// Multi-line replies are expected in LastReply with their inner CR LF kept and only the last CR LF
// dropped. A 120 reply is followed by the real greeting. When the peer hangs up, the last reply
// stays the greeting.
INSTANTIATE_TEST_SUITE_P(
    Replies, FtpLoginCases,
    ::testing::Values(
        LoginCase{
            "user_and_password", AfterLogin({}), true, {"USER anonymous", "PASS wuzo"}, "230 logged in"},
        LoginCase{
            "no_password_needed", {kGreeting, {"230 welcome\r\n"}}, true, {"USER anonymous"}, "230 welcome"},
        LoginCase{"multi_line_greeting",
                  {{"220-first\r\n220-second\r\n220 ready\r\n", DataAction::None, true},
                   {"331 password\r\n"},
                   {"230-multi\r\n line\r\n230 in\r\n"}},
                  true,
                  {"USER anonymous", "PASS wuzo"},
                  "230-multi\r\n line\r\n230 in"},
        LoginCase{"greeting_delayed",
                  {{"120 soon\r\n", DataAction::None, true}, kGreeting, {"230 in\r\n"}},
                  true,
                  {"USER anonymous"},
                  "230 in"},
        LoginCase{"server_busy", {{"421 busy\r\n", DataAction::None, true}}, false, {}, "421 busy"},
        LoginCase{"password_refused",
                  {kGreeting, {"331 password\r\n"}, {"530 refused\r\n"}},
                  false,
                  {"USER anonymous", "PASS wuzo"},
                  "530 refused"},
        LoginCase{"hang_up_after_user",
                  {kGreeting, {"", DataAction::HangUp}},
                  false,
                  {"USER anonymous"},
                  "220 ready"}),
    [](const ::testing::TestParamInfo<LoginCase>& info) { return std::string(info.param.name); });

TEST_F(FtpLoginTest, NothingListeningGivesNullAndNoReply) {
    // The peer is created and destroyed at once, so the port it had is left with nothing listening
    // and the connection is refused.
    const int closedPort = [] {
        ScriptedFtpPeer gone({});
        return gone.Port();
    }();
    EXPECT_EQ(Connect(closedPort), nullptr);
    EXPECT_EQ(LastReply(), "");
}

TEST_F(FtpLoginTest, SilentServerTimesOut) {
    SetTimeout(std::chrono::milliseconds(200));
    // With an empty script the peer accepts the connection and never replies, so only the 200 ms
    // timeout can end the login.
    ScriptedFtpPeer peer({});
    EXPECT_EQ(Connect(peer.Port()), nullptr);
}

TEST_F(FtpLoginTest, ClosingTheInternetHandleEndsABlockedLogin) {
    // The ten-minute timeout leaves closing the handle as the only way the login can end in time.
    SetTimeout(std::chrono::minutes(10));
    ScriptedFtpPeer peer({kGreeting, {""}});
    auto login = std::async(std::launch::async, [&] { return Connect(peer.Port()); });
    // The greeting is sent and the empty reply is never sent, so once USER has arrived the client
    // is blocked waiting for its answer.
    peer.WaitForLines(1);
    EXPECT_TRUE(InternetCloseHandle(internet_));
    internet_ = nullptr;
    ASSERT_EQ(login.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(login.get(), nullptr);
}

TEST_F(FtpLoginTest, RefusesUnsupportedArguments) {
    // Each call has one argument the client refuses: the open call's access type and proxy, the
    // service number, or a password holding CR LF that would start a second command on the control
    // connection.
    EXPECT_EQ(InternetOpenA(nullptr, 3, "proxy:8080", nullptr, 0), nullptr);
    ScriptedFtpPeer peer({});
    EXPECT_EQ(InternetConnectA(internet_, "127.0.0.1", static_cast<INTERNET_PORT>(peer.Port()), "anonymous",
                               "wuzo", 3, 0, 0),
              nullptr);
    EXPECT_EQ(InternetConnectA(internet_, "127.0.0.1", static_cast<INTERNET_PORT>(peer.Port()), "anonymous",
                               "wu\r\nDELE x", INTERNET_SERVICE_FTP, 0, 0),
              nullptr);
}

} // namespace
} // namespace vx::wininet::testing
