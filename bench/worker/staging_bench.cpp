// Packaging and staging 500 update files of 64 KiB, against plain copies of the same files.
#include "tests/support/scratch_dir.h"
#include "updater/worker/staging.h"
#include "updater/worker/upload_header.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

// One iteration handles 500 × 65,536 = 32,768,000 bytes.
constexpr int kFiles = 500;
constexpr std::size_t kFileSize = 64 * 1024;

// The update folder with its files, made once per process.
const vxtest::ScratchDir& UpdateFolder() {
    // Both statics are initialised once, on the first call, so both benchmarks share the same 500
    // files and the same Temp folder.
    static const vxtest::ScratchDir folder;
    static const bool made = [] {
        std::filesystem::create_directories(folder / "Temp");
        std::string bytes(kFileSize, '\0');
        // Byte i is i × 131 + 7 truncated to a char; every file gets identical contents.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 131 + 7);
        for (int i = 0; i < kFiles; ++i)
            vxtest::WriteFile(folder / ("ICON" + std::to_string(i) + ".BMP"), bytes);
        return true;
    }();
    (void)made;
    return folder;
}

// Matches the names UpdateFolder writes: ICON0.BMP to ICON499.BMP.
std::string Name(int i) {
    return "ICON" + std::to_string(i) + ".BMP";
}

void PackageAndStage(benchmark::State& state) {
    const vxtest::ScratchDir& folder = UpdateFolder();
    const std::string staging = (folder / "Temp").string();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = Name(i);
            // Each iteration packages all 500 files again and writes them over the same targets in
            // Temp, named with LowerCaseExtension(name).
            const vxfarsend::PackageSource source((folder / name).string(), name, 7);
            if (!source.WriteTo(staging + "/" + LowerCaseExtension(name))) {
                state.SkipWithError("staged file not written");
                return;
            }
        }
    }
    // Bytes processed are iterations × 500 × 64 KiB.
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}

void CopyFiles(benchmark::State& state) {
    const vxtest::ScratchDir& folder = UpdateFolder();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = Name(i);
            // overwrite_existing is needed because every pass after the first finds the targets
            // already there; without it copy_file would throw.
            std::filesystem::copy_file(folder / name, folder / "Temp" / LowerCaseExtension(name),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    state.SetBytesProcessed(state.iterations() * kFiles * static_cast<int64_t>(kFileSize));
}

// Both benchmarks report in milliseconds, so their times compare directly.
BENCHMARK(PackageAndStage)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
