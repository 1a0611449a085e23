// Ten simulated devices updated at once by vxfleet against one device's batch run, both with the
// same --time-scale, in a network namespace of their own. Reports both wall times, their ratio
// (the target is at most 1.3) and the fleet's peak memory: vxfleet and its VXFarsend runs together.
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDevices = 10;
// Every device listens on this same port, told apart only by its listen address.
constexpr int kFtpPort = 2121;
// Given as text to both VXFarsend and vxfleet, so both runs scale their waits alike.
const std::string kTimeScale = "0.05"; // the 100 s restart wait becomes 5 s

// Lays out one updater folder: a symlink to the built VXFarsend, its .prm and .ini files, then the
// update files. Only MakeUpdateFiles can return false here; create_directories and create_symlink
// throw on failure, and create_symlink also throws if the link already exists, so each folder is
// made only once.
bool PrepareUpdaterFolder(const fs::path& folder) {
    fs::create_directories(folder);
    fs::create_symlink(vxtest::BuiltProgram("VXFarsend"), folder / "VXFarsend");
    vxtest::WriteFile(folder / "VXFarsend.prm", "L\r\n");
    vxtest::WriteFile(folder / "VXFarsend.ini", "[SETTING]\r\nCF_USB_Warning=OFF\r\n");
    return vxtest::VxDevice::MakeUpdateFiles(folder);
}

std::string Address(int i) {
    return "127.0.0." + std::to_string(2 + i);
}

// Each device gets its own loopback address, the shared FTP port and a one-second restart; the
// returned vector owns them.
std::vector<std::unique_ptr<vxtest::VxDevice>> StartDevices(int count) {
    std::vector<std::unique_ptr<vxtest::VxDevice>> devices;
    for (int i = 0; i < count; ++i) {
        vxtest::VxDeviceOptions options;
        options.restartSeconds = 1;
        options.extraArguments = {"--listen", Address(i), "--ftp-port", std::to_string(kFtpPort)};
        devices.push_back(std::make_unique<vxtest::VxDevice>(options));
    }
    return devices;
}

// Resident memory of a process in KiB; 0 once it is gone.
long ResidentKiB(const std::string& pid) {
    // Reads /proc/<pid>/status one key at a time. If the process has exited the file does not
    // open, the loop never runs and 0 is returned.
    std::ifstream status("/proc/" + pid + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        // Skips the rest of the line, because values can span several tokens (units, lists).
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// The process and its children, summed.
long TreeResidentKiB(pid_t root) {
    // Only direct children are counted (ppid == root). The fleet command execs vxfleet, so root is
    // vxfleet itself and its children are its VXFarsend runs.
    const std::string rootText = std::to_string(root);
    long total = ResidentKiB(rootText);
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        // Skips entries in /proc that are not process ids, such as "self".
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the name may hold spaces, so read after the last ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        // The state letter is read and dropped so that the next field, the parent pid, can be
        // read.
        rest >> state >> parent;
        if (parent == root)
            total += ResidentKiB(pid);
    }
    return total;
}

// Each iteration starts ten fresh devices and times one VXFarsend batch run against the first of
// them. It then restarts the ten and times vxfleet against all of them, while a thread samples the
// fleet's memory.
void TenDevicesAgainstOne(benchmark::State& state) {
    const std::string refused = vxtest::EnterOwnNetworkNamespace();
    if (!refused.empty()) {
        state.SkipWithError(("no network namespace: " + refused).c_str());
        return;
    }
    vxtest::ScratchDir scratch;
    // Both folders are made once, outside the timed loop, and reused by every iteration.
    if (!PrepareUpdaterFolder(scratch / "single") || !PrepareUpdaterFolder(scratch / "fleet")) {
        state.SkipWithError("the updater folders could not be made");
        return;
    }
    double singleSeconds = 0;
    double fleetSeconds = 0;
    // Maximum over all iterations; only the sampler thread writes it while vxfleet runs.
    long peakKiB = 0;
    for (auto _ : state) {
        // Removes any "fleet" folder inside the fleet updater folder, so that every iteration
        // starts with the same contents.
        fs::remove_all(scratch / "fleet" / "fleet");
        auto devices = StartDevices(kDevices);

        auto start = Clock::now();
        // The shell changes into the folder and execs VXFarsend; only the device at Address(0) is
        // updated.
        const int single = vxtest::RunAndWait(
            {"/bin/sh", "-c",
             "cd '" + (scratch / "single").string() + "' && exec ./VXFarsend --batch " + Address(0) +
                 " --ftp-port " + std::to_string(kFtpPort) + " --time-scale " + kTimeScale + " 2>/dev/null"});
        const double oneRun = std::chrono::duration<double>(Clock::now() - start).count();
        if (single != 0) {
            state.SkipWithError(("the single run ended with exit code " + std::to_string(single)).c_str());
            return;
        }
        // The single run updated the first device; start the ten afresh.
        devices.clear();
        devices = StartDevices(kDevices);

        std::string command = "cd '" + (scratch / "fleet").string() + "' && exec '" +
                              vxtest::BuiltProgram("vxfleet") + "' --ftp-port " + std::to_string(kFtpPort) +
                              " --time-scale " + kTimeScale;
        for (int i = 0; i < kDevices; ++i)
            command += " " + Address(i);
        start = Clock::now();
        // The output is discarded. Because of exec, fleet.Pid() becomes vxfleet's own pid, which
        // the sampler uses as the tree root.
        vxtest::ChildProcess fleet({"/bin/sh", "-c", command + " >/dev/null 2>&1"});
        std::atomic<bool> done{false};
        // Samples every 50 ms until done is set; captures peakKiB and fleet by reference, so the
        // thread must be joined before either goes away.
        std::thread sampler([&] {
            while (!done) {
                peakKiB = std::max(peakKiB, TreeResidentKiB(fleet.Pid()));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        const int code = fleet.Wait(std::chrono::minutes(5));
        const double fleetRun = std::chrono::duration<double>(Clock::now() - start).count();
        // Set only after fleetRun is taken, so stopping and joining the sampler is not timed.
        done = true;
        sampler.join();
        if (code != 0) {
            state.SkipWithError(("vxfleet ended with exit code " + std::to_string(code)).c_str());
            return;
        }
        // With UseManualTime, the reported time per iteration is the fleet run alone.
        state.SetIterationTime(fleetRun);
        singleSeconds += oneRun;
        fleetSeconds += fleetRun;
    }
    // With Iterations(2), n is 2. The ratio of the sums equals the ratio of the means; for
    // example, 6 s single and 7.2 s fleet give 1.2.
    const auto n = static_cast<double>(state.iterations());
    state.counters["one_device_s"] = singleSeconds / n;
    state.counters["ten_devices_s"] = fleetSeconds / n;
    state.counters["ratio"] = fleetSeconds / singleSeconds;
    // KiB divided by 1024 gives MiB.
    state.counters["fleet_peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

BENCHMARK(TenDevicesAgainstOne)->Unit(benchmark::kSecond)->Iterations(2)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
