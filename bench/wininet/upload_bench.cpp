// Uploads to vsftpd on loopback with FtpPutFileA and, in the same run, with curl in the same data connection
// mode: one 64 MiB file, and 500 files of 4 KiB over one login. Prints the ratios at the end.

#include "platform/wininet/tests/vsftpd_server.h"
#include "platform/wininet/wininet.h"
#include "tests/support/child_process.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;
using vx::wininet::testing::VsftpdServer;

// 64 << 20 is 67,108,864 bytes.
constexpr std::size_t kLargeSize = std::size_t{64} << 20;
// Together with kSmallSize, one small-file round is 500 × 4096 = 2,048,000 bytes.
constexpr int kSmallCount = 500;
constexpr std::size_t kSmallSize = 4096;

// Lives on main's stack. The server is started and the files are written before any benchmark is
// registered.
struct Setup {
    vxtest::ScratchDir local;
    std::unique_ptr<VsftpdServer> server;
    fs::path large;
    std::vector<fs::path> small;
};

// Lets the plain benchmark functions reach main's Setup. It is set only while the benchmarks run.
Setup* setup = nullptr;

// A fixed seed gives the same bytes on every run; each 32-bit value is truncated to one char.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// The large file uses seed 1 and the small files seeds 2 to 501, so no two files are alike; %03d
// names them s000.bin to s499.bin.
void PrepareFiles(Setup& files) {
    files.large = files.local / "large.bin";
    vxtest::WriteFile(files.large, RandomBytes(kLargeSize, 1));
    fs::create_directories(files.local / "small");
    for (int i = 0; i < kSmallCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%03d.bin", i);
        files.small.push_back(files.local / "small" / name);
        vxtest::WriteFile(files.small.back(), RandomBytes(kSmallSize, static_cast<unsigned>(i) + 2));
    }
}

// Only the layer's uploads follow this option; curl gets the mode from its own flags.
void SetMode(bool passive) {
    vx::wininet::LayerOptions options;
    options.passive = passive;
    vx::wininet::SetLayerOptions(options);
}

// Checks what arrived and empties the upload folder for the next round (anonymous users cannot replace).
bool CheckAndClearUploads(std::size_t expectedFiles, std::size_t expectedBytes) {
    // Every entry is deleted while it is counted. The result is true only when both the file count
    // and the total size match.
    std::size_t files = 0;
    std::size_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(setup->server->UploadDir())) {
        ++files;
        bytes += entry.file_size();
        fs::remove(entry.path());
    }
    return files == expectedFiles && bytes == expectedBytes;
}

// One login, then every file into the folder "upload" under its own name.
bool UploadWithLayer(const std::vector<fs::path>& files) {
    // The session handle is closed at the end even when the connection failed.
    const HINTERNET internet = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    const HINTERNET connection =
        InternetConnectA(internet, "127.0.0.1", static_cast<INTERNET_PORT>(setup->server->Port()),
                         "anonymous", "wuzo", INTERNET_SERVICE_FTP, 0, 0);
    // A failed connection or CWD leaves ok false; the && then skips every FtpPutFileA below.
    bool ok = connection != nullptr &&
              FtpCommandA(connection, FALSE, FTP_TRANSFER_TYPE_ASCII, "CWD upload", 0, nullptr);
    for (const fs::path& file : files)
        ok =
            ok && FtpPutFileA(connection, file.c_str(), file.filename().c_str(), FTP_TRANSFER_TYPE_BINARY, 0);
    if (connection != nullptr)
        InternetCloseHandle(connection);
    InternetCloseHandle(internet);
    return ok;
}

// One curl run over one login: "-T {a,b,...}" uploads every file under its own name.
bool UploadWithCurl(const std::vector<fs::path>& files, bool passive) {
    // Joins the names as a,b,c with no leading comma.
    std::string names;
    for (const fs::path& file : files)
        names += (names.empty() ? "" : ",") + file.filename().string();
    std::vector<std::string> argv{"curl", "-sS", "--user", "anonymous:wuzo"};
    // Active mode: "--ftp-port -" uses the control connection's address, and --disable-eprt makes
    // curl send PORT instead of EPRT.
    if (passive)
        argv.insert(argv.end(), {"--ftp-pasv"});
    else
        argv.insert(argv.end(), {"--ftp-port", "-", "--disable-eprt"});
    argv.push_back("-T");
    // curl's URL globbing expands the braces into one upload per file; a single file gives
    // "{large.bin}".
    argv.push_back((files.front().parent_path() / ("{" + names + "}")).string());
    // The trailing slash makes curl append each local file name to the path.
    argv.push_back("ftp://127.0.0.1:" + std::to_string(setup->server->Port()) + "/upload/");
    return vxtest::RunAndWait(argv) == 0;
}

// kCurl selects the client at compile time; state.range(0) selects passive (1) or active (0).
template <bool kCurl>
void Upload(benchmark::State& state, const std::vector<fs::path>& files, std::size_t bytes) {
    const bool passive = state.range(0) != 0;
    SetMode(passive);
    for (auto _ : state) {
        const bool ok = kCurl ? UploadWithCurl(files, passive) : UploadWithLayer(files);
        // Checking and clearing the uploads is kept out of the timed part.
        state.PauseTiming();
        const bool arrived = CheckAndClearUploads(files.size(), bytes);
        state.ResumeTiming();
        if (!ok || !arrived) {
            state.SkipWithError("upload failed");
            // Stops the loop after the first failure; the remaining iterations are not run.
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetLabel(passive ? "passive" : "active");
}

void LargeFile_FtpPutFileA(benchmark::State& state) {
    Upload<false>(state, {setup->large}, kLargeSize);
}
void LargeFile_curl(benchmark::State& state) {
    Upload<true>(state, {setup->large}, kLargeSize);
}
void SmallFiles_FtpPutFileA(benchmark::State& state) {
    Upload<false>(state, setup->small, kSmallCount * kSmallSize);
}
void SmallFiles_curl(benchmark::State& state) {
    Upload<true>(state, setup->small, kSmallCount * kSmallSize);
}

// Registers each client at passive 0 and 1, with 7 repetitions of at least 0.5 s each. Real time
// is used because curl runs as a child process, whose work this process's CPU time would not
// include.
void Register() {
    for (auto [name, function] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
             {"LargeFile_FtpPutFileA", LargeFile_FtpPutFileA},
             {"LargeFile_curl", LargeFile_curl},
             {"SmallFiles_FtpPutFileA", SmallFiles_FtpPutFileA},
             {"SmallFiles_curl", SmallFiles_curl}})
        benchmark::RegisterBenchmark(name, function)
            ->ArgName("passive")
            ->Arg(0)
            ->Arg(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5)
            ->Repetitions(7);
}

// Keeps every repetition's real time per iteration, so that the ratios of the medians can be printed after
// the table. Medians of interleaved repetitions, because the machine may be busy with other work.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Stores each repetition's per-iteration real time under a key such as
    // "LargeFile_curl/passive:0", skipping failed runs and aggregate rows. The table is then
    // printed as usual.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                seconds_[run.run_name.function_name + "/" + run.run_name.args].push_back(
                    run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    // Both files move the same bytes, so curl's time over FtpPutFileA's time equals FtpPutFileA's
    // throughput over curl's. For example, 400 ms over 440 ms gives 0.91. The small-file ratio is
    // FtpPutFileA's time over curl's.
    void PrintRatios() {
        for (const char* mode : {"passive:0", "passive:1"}) {
            const std::string args = std::string("/") + mode;
            const double large = Ratio("LargeFile_curl" + args, "LargeFile_FtpPutFileA" + args);
            const double small = Ratio("SmallFiles_FtpPutFileA" + args, "SmallFiles_curl" + args);
            std::printf("%s, medians: large file throughput FtpPutFileA/curl = %.2f (target >= 0.9); "
                        "500 small files time FtpPutFileA/curl = %.2f (target <= 1.2)\n",
                        mode[8] == '1' ? "passive" : "active", large, small);
        }
    }

private:
    // Takes the upper middle value; with 7 repetitions that is index 3, the true median. An
    // unknown name creates an empty entry and yields 0.
    double Median(const std::string& name) {
        std::vector<double>& times = seconds_[name];
        if (times.empty())
            return 0;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    double Ratio(const std::string& numerator, const std::string& denominator) {
        const double bottom = Median(denominator);
        // 0 instead of dividing by zero when the denominator has no times.
        return bottom == 0 ? 0 : Median(numerator) / bottom;
    }

    std::map<std::string, std::vector<double>> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    // Repetitions of the two clients take turns, so a busy spell of the machine does not favour one of them.
    std::vector<char*> arguments(argv, argv + argc);
    // Inserted right after the program name, ahead of the user's flags.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    // Initialize consumes the flags it recognises and updates count.
    benchmark::Initialize(&count, arguments.data());
    // Files in memory: the disk of a busy machine would otherwise decide the times of both clients.
    if (std::filesystem::is_directory("/dev/shm"))
        ::setenv("TMPDIR", "/dev/shm", 1);
    // Entered before the server starts, so vsftpd and every client share the new namespace's
    // loopback.
    if (const std::string error = vxtest::EnterOwnNetworkNamespace(); !error.empty()) {
        std::fprintf(stderr, "no network namespace of its own (%s)\n", error.c_str());
        return 1;
    }
    // setup points here only between PrepareFiles and the end of the runs; it is cleared before
    // files goes out of scope.
    Setup files;
    files.server = std::make_unique<VsftpdServer>();
    PrepareFiles(files);
    setup = &files;
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every benchmark has run, from the medians collected by ReportRuns.
    reporter.PrintRatios();
    benchmark::Shutdown();
    setup = nullptr;
    return 0;
}
