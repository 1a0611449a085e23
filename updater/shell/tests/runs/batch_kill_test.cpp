// A batch run killed at a random moment leaves a settings file that still holds every key, and the
// next run starts and completes.
#include "platform/vcl/ini_file.h"
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;

using Settings = std::map<std::pair<std::string, std::string>, std::string>;

// Every key of a settings file whose lines are all sections or keys; nothing for any other line,
// as a torn write would leave.
std::optional<Settings> ParseSettings(const std::string& text) {
    Settings settings;
    std::string section;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos)
            return std::nullopt;
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
        } else if (const auto equals = line.find('='); equals != std::string::npos && !section.empty()) {
            settings[{section, line.substr(0, equals)}] = line.substr(equals + 1);
        } else {
            return std::nullopt;
        }
    }
    return settings;
}

const char* const kSettings = "[SETTING]\r\nCF_USB_Warning=OFF\r\nRebootWarning=OFF\r\nBKUPLOG=ON\r\n"
                              "USER=Administrator\r\n[STARTUP]\r\nVER=VX UPDATE \r\nVersion=2.5.0\r\n"
                              "IP1=127.0.0.1\r\nIP2=10.0.0.2\r\nIPDefault=192.168.20.2\r\n[SWITCH]\r\n"
                              "UPDATECOMP=TRUE\r\n[DEFSET]\r\nVER1XX=FALSE\r\n";

class BatchKill : public ::testing::Test {
protected:
    void SetUp() override {
        VX_REQUIRE_OWN_NETWORK_NAMESPACE();
        ASSERT_TRUE(vxtest::VxDevice::MakeUpdateFiles(folder_.Path()));
        // The firmware and one category: a run with a restart, an upload and every settings write.
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "UPDATEFILES"))
            if (entry.path().filename() != "VXT4_B41001.cpu" && entry.path().filename() != "LOGO.BMP")
                std::filesystem::remove(entry.path());
        vxtest::WriteFile(folder_ / "VXFarsend.prm", "L\r\n");
        vxtest::WriteFile(folder_ / "VXFarsend.ini", kSettings);
        device_ = std::make_unique<vxtest::VxDevice>(vxtest::VxDeviceOptions{.restartSeconds = 0.02});
    }

    // Watchdogs of 100 ms and more: a busy machine running the sanitizers still logs in within them.
    std::unique_ptr<vxtest::ChildProcess> StartRun() {
        const std::string command = "cd '" + folder_.Path().string() + "' && exec '" +
                                    vxtest::BuiltProgram("VXFarsend") + "' --batch 127.0.0.1 --ftp-port " +
                                    std::to_string(device_->FtpPort()) + " --time-scale 0.02 2>>stderr.txt";
        return std::make_unique<vxtest::ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command});
    }

    vxtest::ScratchDir folder_;
    std::unique_ptr<vxtest::VxDevice> device_;
};

TEST_F(BatchKill, AKilledRunLeavesEveryKeyAndTheNextRunCompletes) {
    // The second run shows how long a run takes here once the firmware is in place; the kills fall
    // anywhere within that.
    ASSERT_EQ(StartRun()->Wait(120s), 0) << vxtest::ReadFile(folder_ / "stderr.txt");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(StartRun()->Wait(120s), 0) << vxtest::ReadFile(folder_ / "stderr.txt");
    const auto wholeRun =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::optional<Settings> before = ParseSettings(vxtest::ReadFile(folder_ / "VXFarsend.ini"));
    ASSERT_TRUE(before);

    std::mt19937 random(16);
    std::uniform_int_distribution<std::int64_t> moment(0, wholeRun.count());
    for (int run = 0; run < 50; ++run) {
        const std::chrono::microseconds killAfter(moment(random));
        SCOPED_TRACE("run " + std::to_string(run) + ", killed after " + std::to_string(killAfter.count()) +
                     " us");
        auto killed = StartRun();
        std::this_thread::sleep_for(killAfter);
        ::kill(killed->Pid(), SIGKILL);
        killed->Wait(10s);

        const std::optional<Settings> after = ParseSettings(vxtest::ReadFile(folder_ / "VXFarsend.ini"));
        ASSERT_TRUE(after) << vxtest::ReadFile(folder_ / "VXFarsend.ini");
        for (const auto& [key, value] : *before)
            EXPECT_TRUE(after->contains(key)) << key.first << "/" << key.second;
        ASSERT_EQ(StartRun()->Wait(120s), 0) << vxtest::ReadFile(folder_ / "stderr.txt");
    }
}

} // namespace
