/*
 * Tests the simulated device's FTP control channel end to end. Each test needs its own network
 * namespace, starts a fresh device, and talks to it through the raw line client or curl. It then
 * checks what the device reports in its state: recorded command lines with their replies, stored
 * uploads, the selected category and connection counters. The tests cover a scripted command walk,
 * PWD text, curl uploads in active and passive mode, the EXCM word sequence, concurrent and
 * dropped connections, and that the state file always parses as whole JSON.
 */
#include "sim/tests/device_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <QFile>
#include <QJsonDocument>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace vxsimtest {
namespace {

TEST(FtpProtocol, AnswersEachCommandAndRecordsTheTranscript) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device;
    RawFtpClient client;
    const std::string greeting = client.Connect(device.FtpPort());
    // The greeting spans several lines: the first line starts with "220-" and the reply ends with
    // a "220 " line. ReadReply collects both, so the whole greeting is in this one string.
    EXPECT_EQ(greeting.substr(0, 4), "220-");
    EXPECT_NE(greeting.find("\r\n220 "), std::string::npos);

    struct Step {
        std::string line;
        int code;
    };
    // The order matters because each expected code depends on the session state left by earlier
    // steps. PWD gets 530 before login and 257 after it. The first CWD UpdateBx gets 250 and the
    // second gets 550. CDUP gets 550 at the root, 200 inside UpdateBx and 550 again once back at
    // the root. EXCM r_inf gets 503 before the three EXCM words and 123 after them.
    const std::vector<Step> steps = {
        {"PWD", 530},
        {"USER admin", 530},
        {"USER anonymous", 331},
        {"PASS wuzo", 230},
        {"SYST", 215},
        {"XYZZY", 500},
        {"TYPE I", 200},
        {"TYPE E", 504},
        {"PWD", 257},
        {"CDUP", 550},
        {"STOR at_root.bin", 553},
        {"CWD Elsewhere", 550},
        {"CWD UpdateBx", 250},
        {"CWD UpdateBx", 550},
        {"STOR ../escape.bin", 553},
        {"STOR no_port.bin", 425},
        {"PORT 10,0,0,9,4,1", 500},
        {"PORT 1,2,3", 501},
        {"CDUP", 200},
        {"CDUP", 550},
        {"NOOP", 200},
        {"EXCM r_inf", 503},
        {"EXCM g_lqlxj", 200},
        {"EXCM c_tarvo", 500},
        {"EXCM f_QIGSX", 200},
        {"EXCM r_inf", 123},
        {"EXCM k_unknown", 500},
    };
    // Collects the lines in sending order so they can be compared with the device's own transcript
    // of command lines.
    std::vector<std::string> sent;
    for (const Step& step : steps) {
        EXPECT_EQ(ReplyCode(client.Command(step.line)), step.code) << step.line;
        sent.push_back(step.line);
    }
    // Sent after the scripted steps so that entry i of the recorded commands still lines up with
    // steps[i] below.
    EXPECT_EQ(ReplyCode(client.Command(std::string(600, 'A'))), 500);
    EXPECT_EQ(ReplyCode(client.Command("QUIT")), 221);
    // Waits up to 2000 ms for the server to end the connection after its 221 reply to QUIT.
    EXPECT_TRUE(client.ClosedByPeer(2000));
    sent.push_back("QUIT");

    // The overlong line is answered but not recorded as a command.
    EXPECT_EQ(device.CommandLines(), sent);
    // Indexing by step works only because the overlong line is not recorded and QUIT comes after
    // every scripted step.
    const QJsonArray commands = device.State().value("commands").toArray();
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(commands.at(static_cast<qsizetype>(i)).toObject().value("reply").toInt(), steps[i].code);
    // The device closes the connection asynchronously, so the test polls the state until the open
    // count falls to zero.
    EXPECT_TRUE(device.WaitForState([](const QJsonObject& state) {
        return state.value("connections").toObject().value("open").toInt() == 0;
    }));
}

// Checks the exact PWD text: the quoted path starts at "/" and follows the CWD into UpdateBx.
TEST(FtpProtocol, PwdFollowsTheDirectory) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device;
    RawFtpClient client;
    client.Connect(device.FtpPort());
    client.Command("USER anonymous");
    client.Command("PASS x");
    EXPECT_EQ(client.Command("PWD"), "257 \"/\" is the current directory.\r\n");
    client.Command("CWD UpdateBx");
    EXPECT_EQ(client.Command("PWD"), "257 \"/UpdateBx\" is the current directory.\r\n");
}

// Uploads the same 70000 bytes three times. The first run is active mode, where curl listens and
// the server connects to it. The second is passive mode with curl's default EPSV. The third forces
// plain PASV with --disable-epsv.
TEST(FtpProtocol, CurlUploadsInActiveAndPassiveMode) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device;
    vxtest::ScratchDir scratch;
    const std::string bytes(70000, 'q');
    vxtest::WriteFile(scratch / "upload.bin", bytes);
    const std::string url = "ftp://127.0.0.1:" + std::to_string(device.FtpPort()) + "/UpdateBx/";
    const std::string file = (scratch / "upload.bin").string();
    EXPECT_EQ(vxtest::RunAndWait({"curl", "-sS", "--ftp-port", "127.0.0.1", "-T", file, url + "active.bin"}),
              0);
    EXPECT_EQ(vxtest::RunAndWait({"curl", "-sS", "--ftp-pasv", "-T", file, url + "passive.bin"}), 0);
    EXPECT_EQ(
        vxtest::RunAndWait({"curl", "-sS", "--ftp-pasv", "--disable-epsv", "-T", file, url + "pasv.bin"}), 0);

    // RunAndWait runs each curl to completion before the next starts, so the stored records come
    // in upload order and are matched by index.
    const QJsonArray stored = device.State().value("stored").toArray();
    ASSERT_EQ(stored.size(), 3);
    const char* names[] = {"active.bin", "passive.bin", "pasv.bin"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Text(stored[i].toObject().value("name")), names[i]);
        EXPECT_EQ(stored[i].toObject().value("size").toInt(), 70000);
        EXPECT_EQ(Text(stored[i].toObject().value("sha256")), Sha256(bytes));
    }
}

// -Q sends each raw command before the listing; the fourth word is expected to set
// selectedCategory to "GAMMA".
TEST(FtpProtocol, CurlSendsDeviceWords) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device;
    const std::string url = "ftp://127.0.0.1:" + std::to_string(device.FtpPort()) + "/";
    // "*" lets curl go on after the 500 that the second word must get.
    EXPECT_EQ(
        vxtest::RunAndWait({"curl", "-sS", "-o", "/dev/null", "-Q", "EXCM g_lqlxj", "-Q", "*EXCM c_tarvo",
                            "-Q", "EXCM f_QIGSX", "-Q", "EXCM k_Gm", "--list-only", "-I", url}),
        0);
    EXPECT_EQ(Text(device.State().value("selectedCategory")), "GAMMA");
    // Without the three words, the select word is refused and curl fails.
    EXPECT_NE(vxtest::RunAndWait({"curl", "-sS", "-o", "/dev/null", "-Q", "EXCM k_Sd", "-I", url}), 0);
    // A refused select word leaves the category chosen by the earlier connection unchanged.
    EXPECT_EQ(Text(device.State().value("selectedCategory")), "GAMMA");
}

// Client 1 leaves after USER, and client 2 leaves after PASV has set up a data channel. Both must
// drop out of the open count, leaving clients 0 and 3.
TEST(FtpProtocol, ServesSeveralConnectionsAndForgetsDroppedOnes) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device;
    std::vector<std::unique_ptr<RawFtpClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<RawFtpClient>());
        ASSERT_EQ(ReplyCode(clients.back()->Connect(device.FtpPort())), 220);
    }
    clients[0]->LogInAndUnlock();
    // Half a line, then gone; and a client dropped in the middle of a transfer set-up.
    clients[1]->Command("USER anonymous");
    clients[1]->Close();
    clients[2]->Command("USER anonymous");
    clients[2]->Command("PASS x");
    clients[2]->Command("PASV");
    clients[2]->Close();
    EXPECT_TRUE(device.WaitForState([](const QJsonObject& state) {
        return state.value("connections").toObject().value("open").toInt() == 2;
    }));
    // The remaining connections still work, each in its own mode.
    EXPECT_EQ(ReplyCode(clients[0]->Command("EXCM r_inf")), 123);
    clients[3]->Command("USER anonymous");
    clients[3]->Command("PASS x");
    EXPECT_EQ(ReplyCode(clients[3]->Command("EXCM r_inf")), 503);
    // accepted counts every connection ever taken, closed or not, so it stays at 4.
    EXPECT_EQ(device.State().value("connections").toObject().value("accepted").toInt(), 4);
}

// A reader thread keeps opening and parsing the state file while 300 NOOPs make the device rewrite
// it. Any parse error counts as broken.
TEST(FtpProtocol, StateFileIsWholeAtEveryMoment) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device;
    // Atomic because the main thread writes it while the reader thread polls it. reads and broken
    // are touched only by the reader and are read after join.
    std::atomic<bool> done = false;
    int reads = 0;
    int broken = 0;
    std::thread reader([&] {
        const QString path = QString::fromStdString(device.StateFilePath().string());
        while (!done) {
            QFile file(path);
            // A failed open is retried without being counted as a read.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QJsonParseError error;
            QJsonDocument::fromJson(file.readAll(), &error);
            ++reads;
            broken += error.error != QJsonParseError::NoError;
        }
    });
    RawFtpClient client;
    client.Connect(device.FtpPort());
    // The NOOP replies are not checked; the NOOPs are only there to produce state rewrites.
    for (int i = 0; i < 300; ++i)
        client.Command("NOOP");
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(broken, 0);
    // Exactly one recorded line per NOOP, even without a login.
    EXPECT_EQ(device.CommandLines().size(), 300u);
}

} // namespace
} // namespace vxsimtest
