/*
 * Tests the device exchange layer against a scripted FTP peer on loopback, inside the test's own
 * network namespace. The tests cover device commands and their watchdog timeouts, opening command
 * mode, climbing to the root, reconnecting, and the run log's line format. The fixture connects a
 * RunContext to a peer whose script maps each received line to a reply or to silence. It reads
 * back what the peer received after login and the lines the run wrote to the scratch log. Boxes
 * are recorded by RecordingServices for comparison.
 */
#include "platform/posix/owned_fd.h"
#include "tests/support/loopback.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "updater/worker/device_connection.h"
#include "updater/worker/device_exchange.h"
#include "updater/worker/tests/recording_services.h"
#include "updater/worker/tests/scripted_ftp_peer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vxfarsend;

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using workertest::Box;
using workertest::ScriptedFtpPeer;
using Lines = std::vector<std::string>;

// A run connected to a scripted peer, its log in a scratch folder.
class DeviceExchange : public ::testing::Test {
protected:
    void SetUp() override {
        VX_REQUIRE_OWN_NETWORK_NAMESPACE();
        // Active mode with a 2 s socket limit. Timeouts shorter than that must come from the
        // worker's own watchdog, not from the layer.
        vx::wininet::SetLayerOptions({.passive = false, .socketTimeout = 2s});
        services_ = std::make_shared<workertest::RecordingServices>();
        run_.services = services_;
        run_.log = std::make_shared<RunLog>(scratch_.Path().string(), services_);
        run_.hostAddress = "127.0.0.1";
    }
    void Connect(ScriptedFtpPeer::Script script) {
        peer_ = std::make_unique<ScriptedFtpPeer>(std::move(script));
        run_.ftpPort = static_cast<INTERNET_PORT>(peer_->Port());
        // An ASSERT in a helper only leaves the helper, so a test whose connection fails goes on
        // running.
        ASSERT_EQ(ConnectWithWatchdog(run_), ConnectResult::Connected);
    }
    // What the peer received after the login.
    Lines Commands() const {
        Lines lines = peer_->Transcript();
        // Removes only the leading login lines: everything before the first line that does not
        // start with USER, PASS or TYPE.
        lines.erase(lines.begin(), std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                        return l.rfind("USER", 0) != 0 && l.rfind("PASS", 0) != 0 && l.rfind("TYPE", 0) != 0;
                    }));
        return lines;
    }
    Lines LogLines() const {
        Lines lines;
        // Splits on CRLF; a trailing part without CRLF is not returned.
        const std::string text = vxtest::ReadFile(scratch_ / "VXFarsend.log");
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    vxtest::ScratchDir scratch_;
    std::shared_ptr<workertest::RecordingServices> services_;
    RunContext run_;
    std::unique_ptr<ScriptedFtpPeer> peer_;
};

TEST_F(DeviceExchange, DeviceCommandIsSentTwiceAndLogsThreeLines) {
    Connect([](const std::string& line) -> std::optional<std::string> {
        if (line == "EXCM r_inf")
            return "123 VX-T4: 410.1.2.3";
        return std::nullopt;
    });
    std::string reply;
    EXPECT_EQ(SendDeviceCommand(run_, "r_inf", reply), 20);
    EXPECT_EQ(reply, "123 VX-T4: 410.1.2.3");
    // Each device command goes out twice. The log holds the command once and then both replies.
    EXPECT_THAT(Commands(), ElementsAre("EXCM r_inf", "EXCM r_inf"));
    EXPECT_THAT(LogLines(), ElementsAre("EXCM r_inf", "123 VX-T4: 410.1.2.3", "123 VX-T4: 410.1.2.3"));
    EXPECT_TRUE(services_->Boxes().empty());
}

TEST_F(DeviceExchange, ShortOrMissingWatchdogReplyGivesMinusOneAndNoSecondSending) {
    // A one-character reply and a hang-up must both give -1.
    for (const std::string& answer : {std::string("2"), ScriptedFtpPeer::kHangUp}) {
        SCOPED_TRACE(answer);
        Connect([answer](const std::string& line) -> std::optional<std::string> {
            if (line == "EXCM g_lqlxj")
                return answer;
            return std::nullopt;
        });
        std::string reply;
        EXPECT_EQ(SendDeviceCommand(run_, "g_lqlxj", reply), -1);
        // The failed first sending is not followed by a second.
        EXPECT_THAT(Commands(), ElementsAre("EXCM g_lqlxj"));
        EXPECT_EQ(services_->Boxes().back(), (Box{"FTP error : EXCM g_lqlxj", "Error", kBoxError}));
    }
}

TEST_F(DeviceExchange, SilentDeviceTimesOutOnTheScaledClock) {
    // The script never answers anything.
    Connect([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    std::string reply;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendDeviceCommand(run_, "r_inf", reply), -1);
    // 60000 ms scaled to a hundredth; far below the layer's own 2 s socket limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_EQ(services_->Boxes().back(), (Box{"FTP error : EXCM r_inf", "Error", kBoxError}));
}

TEST_F(DeviceExchange, LoginThatNeverCompletesIsGivenUpOnTheScaledClock) {
    // A listener that never accepts: the TCP connection is made, the greeting never comes.
    int port = 0;
    const vx::posix::OwnedFd listener = vxtest::ListenOnLoopback(port);
    run_.ftpPort = static_cast<INTERNET_PORT>(port);

    const auto start = std::chrono::steady_clock::now();
    // The greeting never comes, so the watchdog gives up and reports Refused.
    EXPECT_EQ(ConnectWithWatchdog(run_), ConnectResult::Refused);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    // No connection handle is left in the link after the refusal.
    EXPECT_EQ(run_.link->connection.load(), nullptr);
    CloseBothHandles(run_);
}

TEST_F(DeviceExchange, CommandModeOpensOnlyOn200Then500) {
    struct Case {
        const char* first;
        const char* second;
        bool opens;
        Lines sent;
        Lines boxes;
    };
    // Command mode opens only when g_lqlxj gets 200 and c_tarvo gets 500; only then is f_QIGSX
    // sent. A wrong first reply stops after g_lqlxj, and a wrong second reply stops after c_tarvo,
    // each with a box naming that command.
    const Case cases[] = {
        {"200 ok",
         "500 unknown",
         true,
         {"EXCM g_lqlxj", "EXCM g_lqlxj", "EXCM c_tarvo", "EXCM c_tarvo", "EXCM f_QIGSX", "EXCM f_QIGSX"},
         {}},
        {"500 no",
         "500 unknown",
         false,
         {"EXCM g_lqlxj", "EXCM g_lqlxj"},
         {"g_lqlxj\x81\x46"
          "Error"}},
        {"200 ok",
         "200 ok",
         false,
         {"EXCM g_lqlxj", "EXCM g_lqlxj", "EXCM c_tarvo", "EXCM c_tarvo"},
         {"c_tarvo\x81\x46"
          "Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        // A fresh recorder for each case, so boxes from earlier cases do not count.
        services_ = std::make_shared<workertest::RecordingServices>();
        run_.services = services_;
        // The flag is reset, so each case must open command mode itself.
        run_.commandModeOpen = false;
        Connect([&c](const std::string& line) -> std::optional<std::string> {
            if (line == "EXCM g_lqlxj")
                return c.first;
            if (line == "EXCM c_tarvo")
                return c.second;
            if (line == "EXCM f_QIGSX")
                return "200 whatever";
            return std::nullopt;
        });
        EXPECT_EQ(OpenCommandMode(run_, 300ms), c.opens);
        EXPECT_EQ(run_.commandModeOpen, c.opens);
        EXPECT_EQ(Commands(), c.sent);
        Lines boxes;
        for (const Box& box : services_->Boxes())
            boxes.push_back(box.text);
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST_F(DeviceExchange, GoToRootClimbsWhileCdupAnswers200) {
    int cdups = 0;
    Connect([&cdups](const std::string& line) -> std::optional<std::string> {
        if (line == "CDUP")
            return ++cdups <= 3 ? "200 up" : "550 at the root";
        if (line == "PWD")
            return "257 \"/\"";
        return std::nullopt;
    });
    GoToRoot(run_);
    EXPECT_THAT(Commands(), ElementsAre("CDUP", "CDUP", "CDUP", "CDUP", "PWD"));
    EXPECT_TRUE(services_->Boxes().empty());
}

TEST_F(DeviceExchange, GoToRootStopsAtItsBoundAndReportsAMissingRoot) {
    Connect([](const std::string& line) -> std::optional<std::string> {
        if (line == "CDUP")
            return "200 up forever";
        if (line == "PWD")
            return "550 no";
        return std::nullopt;
    });
    GoToRoot(run_);
    const Lines sent = Commands();
    // An endless 200 is cut off after kMostCdupSteps CDUPs. The failing PWD then shows the root
    // box.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "CDUP"), kMostCdupSteps);
    EXPECT_EQ(sent.back(), "PWD");
    EXPECT_THAT(services_->Boxes(), ElementsAre(Box{"EROOR:CD to Root", "Error", kBoxError}));
}

TEST_F(DeviceExchange, ReconnectSendsTheWordsAgainAndChecksTheIdentity) {
    Connect([](const std::string& line) -> std::optional<std::string> {
        if (line == "EXCM g_lqlxj")
            return "200 ok";
        if (line == "EXCM c_tarvo")
            return "500 ok";
        if (line == "EXCM f_QIGSX")
            return "200 ok";
        if (line == "EXCM r_inf")
            return "123 VX-T4: 410.1.2.3";
        return std::nullopt;
    });
    // Marked open beforehand, so the check afterwards shows that reconnecting opened it again.
    run_.commandModeOpen = true;
    EXPECT_TRUE(ReconnectDevice(run_));
    EXPECT_TRUE(run_.commandModeOpen);
    const Lines log = LogLines();
    EXPECT_EQ(log.front(), "Try FTP reconnect!");
    EXPECT_NE(std::find(log.begin(), log.end(), "//////////FTP2 Connected//////////"), log.end());
    EXPECT_EQ(log.back(), "FTP Reconnect OK!");
}

TEST_F(DeviceExchange, ReconnectWithoutArpClearingFails) {
    Connect([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    // The ARP clearing cannot start, so the reconnection fails before any connecting.
    services_->arpStarts_ = false;
    EXPECT_FALSE(ReconnectDevice(run_));
    EXPECT_THAT(LogLines(), ElementsAre("Try FTP reconnect!", "ARP Clear failed.",
                                        "arp -d " + run_.hostAddress + " could not be started"));
    EXPECT_THAT(services_->Boxes(), ElementsAre(Box{"ARP cache clear : failed.", "error", kBoxError}));
}

TEST(RunLogLines, HoldUpTo2045CharactersAndEndInCrLf) {
    vxtest::ScratchDir scratch;
    auto services = std::make_shared<workertest::RecordingServices>();
    RunLog log(scratch.Path().string(), services);
    // 2045 characters is the longest line kept. Each line ends in CRLF, and the longer line is cut
    // to 2045 characters, losing "yz".
    const std::string longest(2045, 'x');
    EXPECT_TRUE(log.Write(longest));
    EXPECT_TRUE(log.Write(longest + "yz"));
    EXPECT_EQ(vxtest::ReadFile(scratch / "VXFarsend.log"), longest + "\r\n" + longest + "\r\n");

    // A log folder that does not exist makes Write fail and show the open box.
    RunLog nowhere((scratch / "missing").string(), services);
    EXPECT_FALSE(nowhere.Write("lost"));
    EXPECT_THAT(services->Boxes(),
                ElementsAre(Box{"Logfile : The file doesn't open it.", "error", kBoxError}));
}

} // namespace
