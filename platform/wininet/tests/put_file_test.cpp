/*
 * Tests FtpPutFileA against the scripted peer, checking the return value, the last reply, the
 * exact commands sent and the bytes that reached the data connection. Each parameterized test runs
 * once in active mode and once in passive mode. DataSetUp picks the reply and data action for the
 * mode, and DataCommands and AfterLoginShort turn the transcript into a form that depends on the
 * mode but not on the port. Separate tests cover falling back from EPSV to PASV, a data connection
 * from another host, and telling a server that never connects back apart from other failures.
 */
#include "platform/wininet/tests/wininet_fixture.h"
#include "tests/support/scratch_dir.h"

#include <future>

namespace vx::wininet::testing {
namespace {

// Every byte value, CR LF pairs and lone LFs among them: a text-mode transfer would change it.
std::string BinaryContent(std::size_t size) {
    // Because 7 is odd, i * 7 walks through all 256 byte values in every 256 bytes, and i / 256
    // shifts the sequence each block. For example, i = 1 gives 7, and i = 256 gives 1793, whose
    // low byte is 1.
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    // The explicit count of 5 keeps the embedded NUL, which a plain C string would end at. This
    // puts CR LF, a lone LF, a lone CR and a NUL at the start.
    content.replace(0, 5, "\r\n\n\r\0", 5);
    return content;
}

class FtpPutFileTest : public WininetTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Passive() const { return GetParam(); }

    void SetUp() override {
        WininetTest::SetUp();
        // If the base setup skipped or failed, there is nothing to prepare.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The mode under test is passed to the fixture along with a 20 s timeout.
        SetTimeout(std::chrono::seconds(20), Passive());
        // The tests compare the peer's Received() with content_, so the file must hold exactly
        // these bytes.
        vxtest::WriteFile(file_, content_);
    }

    // The reply that opens the data connection in the mode under test.
    Step DataSetUp() const {
        // In passive mode the peer listens and puts its port in place of {port}. In active mode it
        // connects to the address from the client's PORT line.
        if (Passive())
            return {"229 Entering Extended Passive Mode (|||{port}|)\r\n", DataAction::Listen};
        return {"200 PORT command successful\r\n", DataAction::ConnectToPort};
    }

    // The transcript after the login, with the PORT line's variable part cut off.
    static std::vector<std::string> AfterLoginShort(std::vector<std::string> lines) {
        // The first two lines are USER and PASS from AfterLogin. The PORT numbers change from run
        // to run, so "PORT 127,0,0,1,156,64" is cut down to "PORT 127,0,0,1,".
        lines.erase(lines.begin(), lines.begin() + 2);
        for (std::string& line : lines)
            if (line.starts_with("PORT 127,0,0,1,"))
                line = "PORT 127,0,0,1,";
        return lines;
    }

    std::vector<std::string> DataCommands() const {
        // The STOR name must match the one Put sends.
        return {"TYPE I", Passive() ? "EPSV" : "PORT 127,0,0,1,", "STOR UpdateB.bin"};
    }

    BOOL Put(HINTERNET connection) const {
        return FtpPutFileA(connection, file_.c_str(), "UpdateB.bin", FTP_TRANSFER_TYPE_BINARY, 0);
    }

    vxtest::ScratchDir scratch_;
    // This relies on scratch_ being declared above it, since members are set up in declaration
    // order.
    std::string file_ = (scratch_ / "local.bin").string();
    std::string content_ = BinaryContent(300 * 1024);
};

TEST_P(FtpPutFileTest, TrueOnlyWhenTheServerConfirmsTheWholeFile) {
    struct Case {
        const char* finalReply;
        BOOL stored;
    };
    // 226 and 250 count as stored, while 451 and 550 do not. The final reply is unprompted, so it
    // is sent only after the peer has read the whole data connection, and the full content must
    // have arrived in every case.
    for (const Case each : {Case{"226 Transfer complete\r\n", TRUE}, Case{"250 stored\r\n", TRUE},
                            Case{"451 disk full\r\n", FALSE}, Case{"550 no\r\n", FALSE}}) {
        ScriptedFtpPeer peer(AfterLogin({{"200 Switching to Binary mode.\r\n"},
                                         DataSetUp(),
                                         {"150 Ok to send data.\r\n", DataAction::Receive},
                                         {each.finalReply, DataAction::None, true}}));
        const HINTERNET connection = Connect(peer.Port());
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(Put(connection), each.stored) << each.finalReply;
        // LastReply holds the reply without its trailing CR LF.
        EXPECT_EQ(LastReply() + "\r\n", each.finalReply);
        EXPECT_TRUE(InternetCloseHandle(connection));
        std::vector<std::string> expected = DataCommands();
        expected.push_back("QUIT");
        EXPECT_EQ(AfterLoginShort(peer.Transcript()), expected);
        // Comparing with == keeps a mismatch report to a byte count instead of printing 300 KiB.
        EXPECT_TRUE(peer.Received() == content_) << "received " << peer.Received().size() << " bytes";
    }
}

TEST_P(FtpPutFileTest, ServerDroppingTheDataConnectionFailsTheUpload) {
    // Large enough that the client is still sending when the connection is gone.
    vxtest::WriteFile(file_, BinaryContent(32 << 20));
    ScriptedFtpPeer peer(
        AfterLogin({{"200 binary\r\n"},
                    DataSetUp(),
                    {"150 go\r\n", DataAction::DropData},
                    {"426 Connection closed; transfer aborted.\r\n", DataAction::None, true}}));
    const HINTERNET connection = Connect(peer.Port());
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(Put(connection));
    EXPECT_EQ(LastReply(), "426 Connection closed; transfer aborted.");
    InternetCloseHandle(connection);
}

TEST_P(FtpPutFileTest, ClosingTheHandleEndsAStalledUpload) {
    // With a ten-minute timeout, only closing the handle can end the stalled upload in time.
    SetTimeout(std::chrono::minutes(10), Passive());
    // More than the socket buffers of both ends hold, so the sender waits for the peer.
    vxtest::WriteFile(file_, BinaryContent(32 << 20));
    ScriptedFtpPeer peer(AfterLogin({{"200 binary\r\n"}, DataSetUp(), {"150 go\r\n", DataAction::HoldData}}));
    const HINTERNET connection = Connect(peer.Port());
    ASSERT_NE(connection, nullptr);
    auto upload = std::async(std::launch::async, [&] { return Put(connection); });
    // Five lines means USER, PASS, TYPE I, EPSV or PORT, and STOR.
    peer.WaitForLines(5);
    // The line STOR arrived; the transfer stalls at the latest when the buffers are full.
    EXPECT_EQ(upload.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_TRUE(InternetCloseHandle(connection));
    // The 30 s limit turns a close that fails to wake the upload into a test failure instead of a
    // hang.
    ASSERT_EQ(upload.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(upload.get());
}

TEST_P(FtpPutFileTest, RefusedStoreLeavesTheConnectionUsable) {
    ScriptedFtpPeer peer(AfterLogin({{"200 binary\r\n"},
                                     DataSetUp(),
                                     {"553 Could not create file.\r\n"},
                                     {"250 Directory successfully changed.\r\n"}}));
    const HINTERNET connection = Connect(peer.Port());
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(Put(connection));
    EXPECT_EQ(LastReply(), "553 Could not create file.");
    // After the refused STOR, the next command still gets its own reply, so the client has not
    // left an unread reply on the control connection.
    EXPECT_TRUE(Command(connection, "CWD UpdateBx"));
    EXPECT_EQ(LastReply(), "250 Directory successfully changed.");
    InternetCloseHandle(connection);
    std::vector<std::string> expected = DataCommands();
    expected.insert(expected.end(), {"CWD UpdateBx", "QUIT"});
    EXPECT_EQ(AfterLoginShort(peer.Transcript()), expected);
    EXPECT_EQ(peer.Received(), "");
}

TEST_P(FtpPutFileTest, NothingIsSentForWhatCannotBeUploaded) {
    // The script ends after the login, so any command the client sent would show up unanswered in
    // the transcript.
    ScriptedFtpPeer peer(AfterLogin({}));
    const HINTERNET connection = Connect(peer.Port());
    ASSERT_NE(connection, nullptr);
    // The calls use, in order, a missing local file, a directory, a remote name with CR LF, an
    // empty remote name, and an ASCII transfer. Each must fail.
    EXPECT_FALSE(
        FtpPutFileA(connection, (scratch_ / "missing.bin").c_str(), "x.bin", FTP_TRANSFER_TYPE_BINARY, 0));
    EXPECT_FALSE(FtpPutFileA(connection, scratch_.Path().c_str(), "x.bin", FTP_TRANSFER_TYPE_BINARY, 0));
    EXPECT_FALSE(FtpPutFileA(connection, file_.c_str(), "x.bin\r\nDELE y", FTP_TRANSFER_TYPE_BINARY, 0));
    EXPECT_FALSE(FtpPutFileA(connection, file_.c_str(), "", FTP_TRANSFER_TYPE_BINARY, 0));
    EXPECT_FALSE(FtpPutFileA(connection, file_.c_str(), "x.bin", FTP_TRANSFER_TYPE_ASCII, 0));
    // An empty LastReply together with a transcript of only QUIT shows that none of these calls
    // reached the server.
    EXPECT_EQ(LastReply(), "");
    InternetCloseHandle(connection);
    EXPECT_EQ(AfterLoginShort(peer.Transcript()), std::vector<std::string>{"QUIT"});
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpPutFileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // false runs as "active" and true as "passive".
                             return info.param ? "passive" : "active";
                         });

using FtpPassivePutTest = WininetTest;

TEST_F(FtpPassivePutTest, FallsBackToPasvWhenEpsvIsRefused) {
    SetTimeout(std::chrono::seconds(20), true);
    vxtest::ScratchDir scratch;
    vxtest::WriteFile(scratch / "one.bin", "x");
    // EPSV is answered with 500, so the client must send PASV. The peer then writes its address as
    // six numbers in place of {pasv}.
    ScriptedFtpPeer peer(AfterLogin({{"200 binary\r\n"},
                                     {"500 Unknown command.\r\n"},
                                     {"227 Entering Passive Mode ({pasv}).\r\n", DataAction::Listen},
                                     {"150 go\r\n", DataAction::Receive},
                                     {"226 done\r\n", DataAction::None, true}}));
    const HINTERNET connection = Connect(peer.Port());
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(
        FtpPutFileA(connection, (scratch / "one.bin").c_str(), "one.bin", FTP_TRANSFER_TYPE_BINARY, 0));
    InternetCloseHandle(connection);
    EXPECT_EQ(peer.Transcript(), (std::vector<std::string>{"USER anonymous", "PASS wuzo", "TYPE I", "EPSV",
                                                           "PASV", "STOR one.bin", "QUIT"}));
    EXPECT_EQ(peer.Received(), "x");
}

using FtpActivePutTest = WininetTest;

TEST_F(FtpActivePutTest, DataConnectionFromAnotherHostIsRefused) {
    SetTimeout(std::chrono::milliseconds(500));
    vxtest::ScratchDir scratch;
    vxtest::WriteFile(scratch / "secret.bin", "not for strangers");
    ScriptedFtpPeer peer(AfterLogin({{"200 binary\r\n"},
                                     {"200 PORT ok\r\n", DataAction::ConnectToPortFromElsewhere},
                                     {"150 go\r\n", DataAction::Receive}}));
    const HINTERNET connection = Connect(peer.Port());
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(
        FtpPutFileA(connection, (scratch / "secret.bin").c_str(), "secret.bin", FTP_TRANSFER_TYPE_BINARY, 0));
    InternetCloseHandle(connection);
    // Waiting for the peer's loop to end means Received is read only after the Receive step has
    // finished.
    peer.Transcript();
    EXPECT_EQ(peer.Received(), "");
}

// What lets the worker point at a host firewall: the server announced the transfer and never
// connected back, as when new inbound connections are dropped.
TEST_F(FtpActivePutTest, AServerThatNeverConnectsBackIsToldApartFromOtherFailures) {
    SetTimeout(std::chrono::milliseconds(500));
    vxtest::ScratchDir scratch;
    vxtest::WriteFile(scratch / "one.bin", "x");
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool put;
        bool missed;
    } cases[] = {
        {"never connects back", {{"200 binary\r\n"}, {"200 PORT ok\r\n"}, {"150 go\r\n"}}, false, true},
        {"store refused", {{"200 binary\r\n"}, {"200 PORT ok\r\n"}, {"553 no\r\n"}}, false, false},
        {"stored",
         {{"200 binary\r\n"},
          {"200 PORT ok\r\n", DataAction::ConnectToPort},
          {"150 go\r\n", DataAction::Receive},
          {"226 done\r\n", DataAction::None, true}},
         true,
         false},
    };
    for (const auto& c : cases) {
        ScriptedFtpPeer peer(AfterLogin(c.steps));
        const HINTERNET connection = Connect(peer.Port());
        ASSERT_NE(connection, nullptr) << c.name;
        EXPECT_EQ(
            FtpPutFileA(connection, (scratch / "one.bin").c_str(), "one.bin", FTP_TRANSFER_TYPE_BINARY, 0),
            c.put ? TRUE : FALSE)
            << c.name;
        // The flag is checked after each upload and must follow that upload's outcome, not a
        // previous case.
        EXPECT_EQ(DataConnectionNeverArrived(), c.missed) << c.name;
        InternetCloseHandle(connection);
    }
}

} // namespace
} // namespace vx::wininet::testing
