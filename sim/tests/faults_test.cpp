/*
 * Starts one device per fault through StartWithFault and checks what each fault does to replies,
 * connections, stored files and restarts. A RawFtpClient or curl drives the device. The checks
 * read its JSON state, whose commands transcript records each line with the code it got.
 */
#include "sim/tests/device_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <thread>

namespace vxsimtest {
namespace {

// The short default restart keeps restart tests quick; one test passes an even shorter one.
std::unique_ptr<vxtest::VxDevice> StartWithFault(const std::string& fault, double restartSeconds = 0.2) {
    vxtest::VxDeviceOptions options;
    options.faults = {fault};
    options.restartSeconds = restartSeconds;
    return std::make_unique<vxtest::VxDevice>(options);
}

// Logs in without unlocking, so command mode stays closed unless a case sends the three words.
void LogIn(RawFtpClient& client, int port) {
    ASSERT_EQ(ReplyCode(client.Connect(port)), 220);
    client.Command("USER anonymous");
    client.Command("PASS wuzo");
}

TEST(Faults, ChangeTheReplyToOneCommand) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    // The three words, in the order that opens command mode.
    const std::vector<std::string> unlock = {"EXCM g_lqlxj", "EXCM c_tarvo", "EXCM f_QIGSX"};
    struct Case {
        std::string fault;
        std::vector<std::string> before;
        std::string line;
        int code;
    };
    // short-reply=k_FP expects code 0 because the reply is cut to "2" plus CRLF, which is too
    // short to hold a code.
    const Case cases[] = {
        {"refuse-g_lqlxj", {}, "EXCM g_lqlxj", 500},
        {"accept-c_tarvo", {"EXCM g_lqlxj"}, "EXCM c_tarvo", 200},
        {"refuse-cwd-updatebx", {}, "CWD UpdateBx", 550},
        {"pwd-without-257", {}, "PWD", 550},
        {"cdup-always-200", {}, "CDUP", 200},
        {"short-reply=k_FP", unlock, "EXCM k_FP", 0},
    };
    for (const Case& c : cases) {
        // Labels failures with the fault under test.
        SCOPED_TRACE(c.fault);
        // Each case gets a fresh device, so one fault cannot carry into the next.
        const auto device = StartWithFault(c.fault);
        RawFtpClient client;
        LogIn(client, device->FtpPort());
        for (const std::string& line : c.before)
            client.Command(line);
        const std::string reply = client.Command(c.line);
        EXPECT_EQ(ReplyCode(reply), c.code) << reply;
        if (c.code == 0)
            EXPECT_EQ(reply, "2\r\n");
        // The connection goes on as before.
        EXPECT_EQ(ReplyCode(client.Command("NOOP")), 200);
    }
}

TEST(Faults, SilentWordGetsNoReplyAndTheTranscriptSaysSo) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    const auto device = StartWithFault("silent=r_inf");
    RawFtpClient client;
    LogIn(client, device->FtpPort());
    client.LogInAndUnlock();
    // The empty result means no reply arrived for the silenced word.
    EXPECT_EQ(client.Command("EXCM r_inf", 500), "");
    EXPECT_EQ(ReplyCode(client.Command("NOOP")), 200);
    const QJsonArray commands = device->State().value("commands").toArray();
    // This is the second-to-last entry, because the NOOP after it is the last one; reply 0 marks
    // the line that got no answer.
    const QJsonObject silent = commands[commands.size() - 2].toObject();
    EXPECT_EQ(Text(silent.value("line")), "EXCM r_inf");
    EXPECT_EQ(silent.value("reply").toInt(), 0);
}

TEST(Faults, IdentityFaults) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    struct Case {
        std::string fault;
        bool hasVx;
        std::string cameraCode;
    };
    // camera-unknown reports 0300. foreign-identity still answers 123, but with no VX in the text.
    const Case cases[] = {
        {"camera-0200", true, "0200"},
        {"camera-unknown", true, "0300"},
        {"foreign-identity", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto device = StartWithFault(c.fault);
        RawFtpClient client;
        ASSERT_EQ(ReplyCode(client.Connect(device->FtpPort())), 220);
        client.LogInAndUnlock();
        const std::string reply = client.Command("EXCM r_inf");
        EXPECT_EQ(ReplyCode(reply), 123);
        const size_t vx = reply.find("VX");
        EXPECT_EQ(vx != std::string::npos, c.hasVx) << reply;
        if (c.hasVx)
            EXPECT_EQ(reply.substr(vx + 34, 4), c.cameraCode);
    }
}

TEST(Faults, StorFaultsLoseTheFileAndSaySo) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    struct Case {
        std::string fault;
        bool connectionSurvives;
        int finalCode; // of the second STOR; 0 when the connection went
    };
    // The =2 suffix makes the second STOR the one affected. fail-stor answers 451 and keeps the
    // connection, while the close faults drop it.
    const Case cases[] = {
        {"fail-stor=2", true, 451},
        {"close-before-stor=2", false, 0},
        {"close-during-stor=2", false, 0},
    };
    // This 3 MiB body is for the second file, the one each fault hits.
    const std::string big(3 * 1024 * 1024, 'z');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const auto device = StartWithFault(c.fault);
        RawFtpClient client;
        LogIn(client, device->FtpPort());
        client.Command("CWD UpdateBx");
        EXPECT_EQ(ReplyCode(client.Store("first.bin", "1", true)), 226);
        EXPECT_EQ(ReplyCode(client.Store("second.bin", big, true)), c.finalCode);
        if (c.connectionSurvives) {
            EXPECT_EQ(ReplyCode(client.Store("third.bin", "3", true)), 226);
        } else {
            EXPECT_TRUE(client.ClosedByPeer(2000));
        }
        const QJsonArray stored = device->State().value("stored").toArray();
        std::vector<std::string> names;
        for (const QJsonValue& file : stored)
            names.push_back(Text(file.toObject().value("name")));
        // The affected file is missing from stored; third.bin exists only where the connection
        // lasted.
        const std::vector<std::string> expected = c.connectionSurvives
                                                      ? std::vector<std::string>{"first.bin", "third.bin"}
                                                      : std::vector<std::string>{"first.bin"};
        EXPECT_EQ(names, expected);
        const QJsonArray commands = device->State().value("commands").toArray();
        bool recorded = false;
        for (const QJsonValue& command : commands) {
            // Even a dropped STOR appears in the transcript, with reply 0.
            if (Text(command.toObject().value("line")) == "STOR second.bin") {
                recorded = true;
                EXPECT_EQ(command.toObject().value("reply").toInt(), c.finalCode);
            }
        }
        EXPECT_TRUE(recorded);
        // Waits for the open connection count to be 1 if the client is still connected, or 0 if
        // the fault closed it.
        EXPECT_TRUE(device->WaitForState([&](const QJsonObject& state) {
            return state.value("connections").toObject().value("open").toInt() ==
                   (c.connectionSurvives ? 1 : 0);
        }));
    }
}

TEST(Faults, CurlReportsAFailedStor) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    const auto device = StartWithFault("fail-stor=1");
    vxtest::ScratchDir scratch;
    vxtest::WriteFile(scratch / "file.bin", "bytes");
    const std::string url = "ftp://127.0.0.1:" + std::to_string(device->FtpPort()) + "/UpdateBx/file.bin";
    // --ftp-port makes curl use active mode. The first upload meets fail-stor=1, so curl exits
    // non-zero; the second upload succeeds.
    EXPECT_NE(vxtest::RunAndWait(
                  {"curl", "-sS", "--ftp-port", "127.0.0.1", "-T", (scratch / "file.bin").string(), url}),
              0);
    EXPECT_EQ(vxtest::RunAndWait(
                  {"curl", "-sS", "--ftp-port", "127.0.0.1", "-T", (scratch / "file.bin").string(), url}),
              0);
    // Only the second upload is stored.
    EXPECT_EQ(device->State().value("stored").toArray().size(), 1);
}

TEST(Faults, RefusedConnectionsGet421) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    const auto device = StartWithFault("refuse-connections=2");
    // refuse-connections=2 answers the first two connections with 421 and closes them.
    for (int i = 0; i < 2; ++i) {
        RawFtpClient client;
        EXPECT_EQ(ReplyCode(client.Connect(device->FtpPort())), 421);
        EXPECT_TRUE(client.ClosedByPeer(2000));
    }
    RawFtpClient client;
    // The third connection is accepted.
    EXPECT_EQ(ReplyCode(client.Connect(device->FtpPort())), 220);
    const QJsonObject connections = device->State().value("connections").toObject();
    EXPECT_EQ(connections.value("refused").toInt(), 2);
    EXPECT_EQ(connections.value("accepted").toInt(), 1);
}

// Unlocks, stores a firmware image and applies it; the device closes the connection as it
// restarts.
void ApplyFirmware(vxtest::VxDevice& device, const std::string& version) {
    RawFtpClient client;
    ASSERT_EQ(ReplyCode(client.Connect(device.FtpPort())), 220);
    client.LogInAndUnlock();
    client.Command("CWD UpdateBx");
    client.Store("NEW.cpu", Firmware(version));
    EXPECT_EQ(ReplyCode(client.Command("EXCM u_soft")), 200);
    EXPECT_TRUE(client.ClosedByPeer(2000));
}

TEST(Faults, RestartFaults) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    {
        // restart-other-version completes the restart but keeps the default 310.12.3.A00001
        // instead of taking 410 from the image.
        const auto device = StartWithFault("restart-other-version");
        ApplyFirmware(*device, "410.");
        ASSERT_TRUE(device->WaitForState([](const QJsonObject& state) {
            return state.value("restarts").toInt() == 1 && !state.value("restarting").toBool();
        }));
        EXPECT_EQ(Text(device->State().value("version")), "310.12.3.A00001");
    }
    {
        // stay-away with a 0.05 s restart: after 500 ms the device still refuses connections and
        // still reports restarting.
        const auto device = StartWithFault("stay-away", 0.05);
        ApplyFirmware(*device, "410.");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        RawFtpClient client;
        EXPECT_EQ(client.Connect(device->FtpPort()), "");
        EXPECT_TRUE(device->State().value("restarting").toBool());
    }
}

} // namespace
} // namespace vxsimtest
