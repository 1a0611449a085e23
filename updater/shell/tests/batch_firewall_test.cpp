#include "platform/firewall/command.h"
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <QJsonArray>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// ctest passes only the first of the test environment's variables; the build knows the folder too.
const bool bin_dir_known = setenv("VX_BIN_DIR", VX_PROGRAM_DIR, 0) == 0;

// What a new user meets on several distributions: new inbound connections dropped, replies let in.
const std::string kDroppingInput = "table inet filter {\n"
                                   " chain input {\n"
                                   "  type filter hook input priority 0; policy drop;\n"
                                   "  ct state established,related accept\n"
                                   "{extra} }\n"
                                   "}\n";

const std::string kFirewallBox =
    "BOX 48 WARNING: Please turn off the setting when you have turned on the setting of \"Windows FireWall\"."
    "\\n\\n\\n\\nFor more details are described to \"help\". \n";

const std::string kNoConnectBack =
    "the device could not connect back; a host firewall may be blocking it (Help)";

// A whole batch run against vxdevice in the test's own network namespace, behind a real ruleset.
class BatchFirewallTest : public ::testing::Test {
protected:
    void SetUp() override {
        VX_REQUIRE_OWN_NETWORK_NAMESPACE();
        ASSERT_TRUE(bin_dir_known);
        ASSERT_TRUE(vxtest::VxDevice::MakeUpdateFiles(folder_.Path()));
        vxtest::WriteFile(folder_ / "VXFarsend.prm", "L\r\n");
    }

    void StartDevice(const std::vector<std::string>& faults = {}) {
        vxtest::VxDeviceOptions options;
        options.restartSeconds = 0;
        options.faults = faults;
        device_ = std::make_unique<vxtest::VxDevice>(options);
    }

    void WriteSettings(bool auto_off) {
        vxtest::WriteFile(folder_ / "VXFarsend.ini",
                          std::string("[SETTING]\r\nCF_USB_Warning=OFF\r\nAutoOffFireWall=") +
                              (auto_off ? "ON" : "OFF") + "\r\n");
    }

    // Loads the dropping ruleset with `extra` rules after the established ones; returns it as listed.
    std::string LoadRuleset(const std::string& extra = "") {
        std::string text = kDroppingInput;
        text.replace(text.find("{extra}"), 7, extra);
        vxtest::WriteFile(folder_ / "ruleset.nft", "flush ruleset\n" + text);
        EXPECT_TRUE(firewall::RunCommand({"nft", "-f", (folder_ / "ruleset.nft").string()}).Ok());
        return Ruleset();
    }

    static std::string Ruleset() { return firewall::RunCommand({"nft", "list", "ruleset"}).out; }

    // Runs the program in the folder; `prefix` runs it through another program (setpriv).
    int Run(const std::string& prefix = "") {
        const std::string command = "cd '" + folder_.Path().string() + "' && exec " + prefix + " '" +
                                    vxtest::BuiltProgram("VXFarsend") + "' --batch 127.0.0.1 --ftp-port " +
                                    std::to_string(device_->FtpPort()) + " --time-scale 0.01 2>stderr.txt";
        return vxtest::RunAndWait({"/bin/sh", "-c", command});
    }

    std::string Output() const { return vxtest::ReadFile(folder_ / "stderr.txt"); }
    std::string Log() const { return vxtest::ReadFile(folder_ / "VXFarsend.log"); }

    vxtest::ScratchDir folder_;
    std::unique_ptr<vxtest::VxDevice> device_;
};

TEST_F(BatchFirewallTest, AFirewallThatWouldBlockTheDeviceRefusesTheRunWithTheWarning) {
    StartDevice();
    WriteSettings(false);
    const std::string before = LoadRuleset();
    EXPECT_EQ(Run(), 3);
    EXPECT_EQ(Output(), kFirewallBox + kFirewallBox) << "when the window shows, and at Update";
    EXPECT_TRUE(device_->CommandLines().empty()) << "the device was never contacted";
    EXPECT_EQ(Ruleset(), before);
}

TEST_F(BatchFirewallTest, AutoOffLetsTheDeviceInForTheRunAndLeavesTheRulesetAsItWas) {
    struct Case {
        const char* name;
        std::vector<std::string> faults;
        int exit_code;
        int restarts;
    };
    const Case cases[] = {
        {"the whole update", {}, 0, 1},
        {"a run that ends the process", {"refuse-g_lqlxj"}, 1, 0},
    };
    for (const Case& c : cases) {
        StartDevice(c.faults);
        WriteSettings(true);
        const std::string before = LoadRuleset();
        EXPECT_EQ(Run(), c.exit_code) << c.name << "\n" << Output();
        EXPECT_EQ(Ruleset(), before) << c.name;
        EXPECT_EQ(Output().find(kFirewallBox), 0u) << c.name << ": the opening warning stays";
        EXPECT_EQ(device_->State().value("restarts").toInt(), c.restarts) << c.name;
    }
}

// Without CAP_NET_ADMIN the firewall can be neither read nor changed: the run goes on as if it
// were off, the log says why, and the firmware's data connection is dropped.
TEST_F(BatchFirewallTest, WithoutThePrivilegeTheRunGoesOnAndTheLogSaysWhatWasMissing) {
    StartDevice();
    WriteSettings(true);
    // The device's own port stands for its control connection, which a real device takes outbound.
    const std::string before = LoadRuleset("  tcp dport " + std::to_string(device_->FtpPort()) + " accept\n");
    EXPECT_EQ(Run("setpriv --bounding-set -net_admin"), 1) << Output();
    EXPECT_EQ(Ruleset(), before);
    const std::string log = Log();
    EXPECT_NE(log.find("Host firewall : nft list ruleset: Operation not permitted"), std::string::npos)
        << log;
    EXPECT_NE(log.find("CAP_NET_ADMIN"), std::string::npos) << log;
    const std::string failure = "Upload Failure : CPUFile to RemoteHost";
    const std::size_t at = log.find(failure);
    ASSERT_NE(at, std::string::npos) << log;
    const std::size_t next_line = log.find("\r\n", at) + 2;
    EXPECT_EQ(log.substr(next_line, kNoConnectBack.size()), kNoConnectBack) << log;
}

} // namespace
