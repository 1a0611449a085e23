// Peak resident memory of the program in one whole batch run against vxdevice, with the small
// sample update files and with a 60 MB firmware and a 50 MB FPGA image. Packaging and staging go
// through a fixed buffer, so the two figures should stay close. Runs in a network namespace of
// its own with every wait scaled to a tenth: the device needs a moment to check a 50 MB package,
// longer than the shortest watchdog.
#include "platform/posix/owned_fd.h"
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr std::uintmax_t kMegabyte = 1000 * 1000;

// Runs the program with its output thrown away; its exit status and its peak resident memory in
// bytes, or -1 when it could not be started.
std::pair<int, long> RunMeasured(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, 0};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
        return {-1, 0};
    return {WEXITSTATUS(status), usage.ru_maxrss * 1024L};
}

// Makes the file `size` bytes long, keeping its first bytes (the firmware's version stays readable).
void GrowTo(const std::filesystem::path& file, std::uintmax_t size) {
    std::filesystem::resize_file(file, size);
    // Real bytes, not a hole: reading a hole costs no memory and would flatter the figure.
    const vx::posix::OwnedFd fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 131 + 7);
    for (std::uintmax_t at = 4096; at < size; at += block.size())
        (void)::pwrite(fd.Get(), block.data(), std::min<std::uintmax_t>(block.size(), size - at),
                       static_cast<off_t>(at));
}

// state.range(0): 0 for the sample files, 1 for the large firmware and FPGA image.
void BatchRunPeakMemory(benchmark::State& state) {
    const std::string refused = vxtest::EnterOwnNetworkNamespace();
    if (!refused.empty()) {
        state.SkipWithError(("no network namespace: " + refused).c_str());
        return;
    }
    vxtest::ScratchDir folder;
    vxtest::ChangeCurrentDir inFolder(folder.Path());
    vxtest::WriteFile(folder / "VXFarsend.prm", "L\r\n");
    if (!vxtest::VxDevice::MakeUpdateFiles(folder.Path())) {
        state.SkipWithError("vxdevice --make-update-files failed");
        return;
    }
    std::uintmax_t largest = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "UPDATEFILES")) {
        const std::string extension = entry.path().extension().string();
        if (state.range(0) == 1 && extension == ".cpu")
            GrowTo(entry.path(), 60 * kMegabyte);
        if (state.range(0) == 1 && entry.path().filename() == "KFPGA_V2.BIN")
            GrowTo(entry.path(), 50 * kMegabyte);
        if (entry.is_regular_file())
            largest = std::max(largest, std::filesystem::file_size(entry.path()));
    }

    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(folder / "VXFarsend.ini");
        auto device = std::make_unique<vxtest::VxDevice>(vxtest::VxDeviceOptions{.restartSeconds = 0.5});
        state.ResumeTiming();
        const auto [code, rss] =
            RunMeasured({vxtest::BuiltProgram("VXFarsend"), "--batch", "127.0.0.1", "--ftp-port",
                         std::to_string(device->FtpPort()), "--time-scale", "0.1"});
        state.PauseTiming();
        if (code != 0) {
            state.SkipWithError(("the run ended with exit code " + std::to_string(code)).c_str());
            return;
        }
        peak = std::max(peak, rss);
        device.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / kMegabyte;
    state.counters["largest_file_MB"] = static_cast<double>(largest) / kMegabyte;
}

BENCHMARK(BatchRunPeakMemory)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
