// The transfer phase of the twelve categories after the firmware, run by the program in batch
// mode against vxdevice with every wait scaled to nothing, in a network namespace of its own.
// Reports the bytes the device received per second of the whole run.
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <QJsonArray>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// Adds up, over every category in the device's state, each entry's "length" plus 32. For example,
// entries of 100 and 50 bytes give 132 + 82 = 214.
std::int64_t BytesApplied(const QJsonObject& state) {
    std::int64_t bytes = 0;
    const QJsonObject categories = state["categories"].toObject();
    for (const QString& category : categories.keys())
        for (const auto& entry : categories[category].toArray())
            bytes += entry.toObject()["length"].toInteger() + 32;
    return bytes;
}

void TransferTwelveCategories(benchmark::State& state) {
    // A non-empty result is the reason the namespace was refused, and the benchmark is then
    // skipped rather than run against a shared network.
    const std::string refused = vxtest::EnterOwnNetworkNamespace();
    if (!refused.empty()) {
        state.SkipWithError(("no network namespace: " + refused).c_str());
        return;
    }
    vxtest::ScratchDir folder;
    vxtest::ChangeCurrentDir inFolder(folder.Path());
    vxtest::WriteFile(folder / "VXFarsend.prm", "L\r\n");
    vxtest::WriteFile(folder / "VXFarsend.ini", "");
    if (!vxtest::VxDevice::MakeUpdateFiles(folder.Path())) {
        state.SkipWithError("vxdevice --make-update-files failed");
        return;
    }
    // Deletes the generated .cpu files, so the run transfers only what remains in UPDATEFILES.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "UPDATEFILES"))
        if (entry.path().extension() == ".cpu")
            std::filesystem::remove(entry.path());

    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Starting the device is left out of the timed part; only the program's run is measured.
        state.PauseTiming();
        auto device = std::make_unique<vxtest::VxDevice>();
        state.ResumeTiming();
        const int code =
            vxtest::RunAndWait({vxtest::BuiltProgram("VXFarsend"), "--batch", "127.0.0.1", "--ftp-port",
                                std::to_string(device->FtpPort()), "--time-scale", "0"});
        state.PauseTiming();
        if (code != 0) {
            state.SkipWithError(("the run ended with exit code " + std::to_string(code)).c_str());
            return;
        }
        // The device's state is read before the reset below, while the device still exists.
        bytes += BytesApplied(device->State());
        // Tearing the device down happens while timing is paused, so teardown is not counted.
        device.reset();
        state.ResumeTiming();
    }
    // The total over all iterations; the library divides it by the measured time to give bytes per
    // second.
    state.SetBytesProcessed(bytes);
    // For example, 3 iterations totalling 3,000,000 bytes give 1,000,000 bytes per run.
    state.counters["bytes_per_run"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// The work happens in another process, so wall-clock time is measured; three fixed iterations keep
// the number of device runs known.
BENCHMARK(TransferTwelveCategories)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
