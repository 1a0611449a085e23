// One whole update against each fault the device offers: how the run ends, what its last box and
// log line say, and what stays in UPDATEFILES/Temp; the runs leave no descriptor or thread behind.
#include "platform/firewall/firewall.h"
#include "platform/win32/clock.h"
#include "updater/shell/tests/runs/worker_run_fixture.h"
#include "updater/shell/vx_farsend.h"

#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <map>
#include <thread>

namespace {

using workertest::WorkerRun;

std::size_t Entries(const char* folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

struct Resources {
    std::size_t descriptors = Entries("/proc/self/fd");
    std::size_t threads = Entries("/proc/self/task");
    friend bool operator==(const Resources&, const Resources&) = default;
};

// What the process holds before the runs. A runtime that starts a helper thread along with the
// first thread (ThreadSanitizer does) has it started before the count, and so does the system bus
// connection that the firewall layer opens once and keeps.
Resources BeforeTheRuns() {
    std::thread([] {}).join();
    firewall::Present();
    return Resources();
}

void PrintTo(const Resources& resources, std::ostream* out) {
    *out << resources.descriptors << " descriptors, " << resources.threads << " threads";
}

// What a run left, as the batch mode would report it.
struct Outcome {
    int exitCode = 0; // the intercepted exit, else 0 when the closing timer ran, else 2
    std::string lastBox;
    std::vector<std::string> log;
    std::vector<std::string> temp; // names in UPDATEFILES/Temp, sorted; {"-"} when there is no folder
};

struct Case {
    std::string fault; // empty: none
    int exitCode;
    std::string lastBox;
    std::string logLine; // the start of the log's last non-empty line; empty: no check
    std::vector<std::string> temp;
};

class FaultTable : public WorkerRun {
protected:
    Outcome Run(const std::string& fault) {
        // Watchdogs of 100 ms and more: a busy machine running the sanitizers still logs in within them.
        win32::SetTimeScale(0.02);
        StartDevice({.faults = fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{fault},
                     .restartSeconds = 0});
        RunUpdate();
        Outcome outcome;
        outcome.exitCode = ExitCode() ? static_cast<int>(*ExitCode()) : closedByTimer_ ? 0 : 2;
        const std::vector<std::string> boxes = BoxTexts();
        outcome.lastBox = boxes.empty() ? "" : boxes.back();
        for (const std::string& line : LogLines())
            if (!line.empty())
                outcome.log.push_back(line);
        const auto temp = folder_ / "UPDATEFILES" / "Temp";
        if (!std::filesystem::exists(temp))
            outcome.temp.push_back("-");
        else
            for (const auto& entry : std::filesystem::directory_iterator(temp))
                outcome.temp.push_back(entry.path().filename().string());
        std::sort(outcome.temp.begin(), outcome.temp.end());
        return outcome;
    }

    void Check(const Case& c, const Outcome& outcome) {
        SCOPED_TRACE("fault \"" + c.fault + "\"");
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.lastBox, c.lastBox);
        if (!c.logLine.empty()) {
            ASSERT_FALSE(outcome.log.empty());
            EXPECT_THAT(outcome.log.back(), testing::StartsWith(c.logLine));
        }
        EXPECT_EQ(outcome.temp, c.temp);
    }

    // A fresh program folder and device for the next run.
    void Next() {
        TearDown();
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
            std::filesystem::remove_all(entry.path());
        SetUp();
    }

    // Side threads abandoned after a watchdog end on their own, at their sockets' time-outs.
    static Resources SettledAt(const Resources& expected) {
        for (int i = 0; i < 300 && Resources() != expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Resources();
    }
};

const std::string kUpgradeEnded = "The upgrade ended.\n\nPlease reactivate the VX-Series.";
const std::string kRefusedConnection = "FTP Connect Failure. Please restart this Application and VX-T4 .";
const std::string kCpuNotCompleted =
    "\"CUP UPDATE\" did not complete.\n\nPlease Restart Application after this application is shutdown.";
const std::string kCpuFailed = "CPU Update Failed! Please Retry This Application.";
const std::string kWrongVersion = "firmware after the restart is \"310\", the update files carry \"410\"";
const std::vector<std::string> kEmpty;

TEST_F(FaultTable, EveryDeviceFaultEndsTheRunAsItShould) {
    const Case cases[] = {
        {"", 0, kUpgradeEnded, "", kEmpty},
        {"refuse-g_lqlxj",
         1,
         "g_lqlxj\x81\x46"
         "Error",
         "EXCM g_lqlxj: the device answered",
         {"-"}},
        {"accept-c_tarvo",
         1,
         "c_tarvo\x81\x46"
         "Error",
         "EXCM c_tarvo: the device answered",
         {"-"}},
        {"silent=g_lqlxj",
         1,
         "g_lqlxj\x81\x46"
         "Error",
         "EXCM g_lqlxj: no answer within",
         {"-"}},
        {"silent=r_inf", 1, "VX Error : Not VX-Series", "EXCM r_inf", {"-"}},
        {"short-reply=r_inf", 1, "VX Error : Not VX-Series", "2", {"-"}},
        {"foreign-identity", 1, "VX Error : Not VX-Series", "123 End of information.", {"-"}},
        {"camera-unknown",
         1,
         "CAM Error : Please remove CAM from VX-T4.\n\n Then please restart this Application.",
         "camera head code \"0300\" is not known",
         {"-"}},
        {"camera-0200", 0, kUpgradeEnded, "", kEmpty},
        {"silent=u_soft", 1, kCpuFailed, kWrongVersion, {"-"}},
        {"short-reply=u_soft", 1, kCpuFailed, kWrongVersion, {"-"}},
        {"restart-other-version", 1, kCpuFailed, kWrongVersion, {"-"}},
        {"stay-away",
         2,
         "FTP Connect Failure. Please retry update application.",
         "login at 127.0.0.1 port",
         {"-"}},
        {"close-before-stor=1", 1, kCpuNotCompleted, "Impossible to update CPU", {"-"}},
        {"fail-stor=1", 1, kCpuNotCompleted, "Impossible to update CPU", {"-"}},
        {"refuse-cwd-updatebx", 1, kCpuNotCompleted, "Impossible to update CPU", {"-"}},
        {"close-before-stor=3", 0, kUpgradeEnded, "", kEmpty},
        {"fail-stor=3", 0, kUpgradeEnded, "", kEmpty},
        {"silent=k_FP", 2, "FPGA Update is failed : It is necessary to update data individually.", "",
         kEmpty},
        {"cdup-always-200", 0, kUpgradeEnded, "", kEmpty},
        {"pwd-without-257", 0, kUpgradeEnded, "", kEmpty},
        {"refuse-connections=1", 2, kRefusedConnection, "login at 127.0.0.1 port", {"-"}},
        {"refuse-connections=3", 2, kRefusedConnection, "login at 127.0.0.1 port", {"-"}},
    };
    const Resources before = BeforeTheRuns();
    for (const Case& c : cases) {
        Check(c, Run(c.fault));
        Next();
    }
    EXPECT_EQ(SettledAt(before), before);
}

// The fall-back file that a failed upload leaves, by the word that selected its category; the CPU
// image, FPGA, RESIZE and LOGO have none.
const std::map<std::string, std::string> kFallBackFiles = {
    {"k_WEB0", "Uploadfailedweb0.bin"}, {"k_WEB1", "Uploadfailedweb1.bin"},
    {"k_Cr", "Uploadfailedcur.bin"},    {"k_Ic", "Uploadfailedicon.bin"},
    {"k_Sd", "Uploadfailedsdt.bin"},    {"k_Gm", "Uploadfailedgam.bin"},
    {"k_Mcs", "Uploadfailedscene.bin"}, {"k_sp1", "Uploadfailedscene.bin"},
    {"k_sp2", "Uploadfailedscene.bin"}, {"k_fnx", "Uploadfailedfont.bin"},
};

TEST_F(FaultTable, AConnectionCutInAnyUploadIsRetriedOnce) {
    const Resources before = BeforeTheRuns();
    // A clean run gives the uploads in order, each with the word that selected its category.
    Run("");
    std::vector<std::string> selectedFor;
    std::string selected;
    for (const std::string& line : device_->CommandLines()) {
        if (line.starts_with("EXCM k_"))
            selected = line.substr(5);
        if (line.starts_with("STOR "))
            selectedFor.push_back(selected);
    }
    Next();
    ASSERT_GE(selectedFor.size(), 13u);

    for (std::size_t n = 1; n <= selectedFor.size(); ++n) {
        const std::string fault = "close-during-stor=" + std::to_string(n);
        const Outcome outcome = Run(fault);
        if (selectedFor[n - 1].empty()) {
            Check({fault, 1, kCpuNotCompleted, "Impossible to update CPU", {"-"}}, outcome);
        } else {
            const auto fallBack = kFallBackFiles.find(selectedFor[n - 1]);
            Check({fault, 0, kUpgradeEnded, "",
                   fallBack == kFallBackFiles.end() ? kEmpty : std::vector{fallBack->second}},
                  outcome);
            EXPECT_THAT(outcome.log, testing::Contains(testing::StartsWith("Upload Failure"))) << fault;
        }
        Next();
    }
    EXPECT_EQ(SettledAt(before), before);
}

} // namespace
