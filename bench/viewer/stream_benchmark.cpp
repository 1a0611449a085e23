// End to end on loopback TCP: vxdevice sends 1920 x 1080 frames as fast as the receiver takes them;
// the receiver's completed frames per second and the frames it lost.

#include "bench/viewer/test_jpeg.h"
#include "platform/gdi/window.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"
#include "viewer/receiver/stream_receiver.h"
#include "viewer/receiver/viewer_messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

// Takes every frame, as the control's window would, and frees it at once.
class CountingWindow final : public gdi::WindowProcedure {
public:
    // Takes ownership of the frame carried in lParam, so it is deleted on return. It counts frames
    // and bytes and keeps the newest lostFrames value. Other messages are ignored.
    gdi::LRESULT HandleMessage(gdi::HWND, gdi::UINT message, gdi::WPARAM, gdi::LPARAM lParam) override {
        if (message == viewer::WM_FRAME_READY) {
            const std::unique_ptr<viewer::ReceivedFrame> frame(
                reinterpret_cast<viewer::ReceivedFrame*>(lParam));
            ++frames;
            bytes += frame->size;
            lostFrames = frame->lostFrames;
        }
        return 0;
    }
    void Paint(gdi::HDC, const gdi::RECT&) override {}

    // Read after the loop to form the counters.
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    std::uint32_t lostFrames = 0;
};

// Deletes a frame carried by a WM_FRAME_READY message; passed to CreateChildWindow along with the
// window procedure.
void FreeFrame(gdi::UINT message, gdi::WPARAM, gdi::LPARAM lParam) {
    if (message == viewer::WM_FRAME_READY)
        delete reinterpret_cast<viewer::ReceivedFrame*>(lParam);
}

void BM_ReceiveFullHdFramesOverLoopbackTcp(benchmark::State& state) {
    // Entered before the device and the receiver exist, so both use the new namespace's loopback.
    if (const std::string error = vxtest::EnterOwnNetworkNamespace(); !error.empty()) {
        state.SkipWithError(("no network namespace: " + error).c_str());
        return;
    }
    // QApplication keeps references to argc and argv, so both must outlive it; the name array
    // gives argv writable storage.
    int argc = 1;
    char name[] = "viewer_stream_benchmark";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    vxtest::ScratchDir folder;
    for (int i = 0; i < 4; ++i) {
        // Four frames with seeds 0, 40, 80 and 120, written as frame0.jpg to frame3.jpg for the
        // device to send.
        const std::vector<std::uint8_t> jpeg = viewer::bench::MakeFullHdJpeg(i * 40);
        vxtest::WriteFile(folder / ("frame" + std::to_string(i) + ".jpg"),
                          std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    }
    vxtest::VxDeviceOptions options;
    options.imageServer = true;
    // TCP transport, and fps 0 so the device sends as fast as the receiver takes frames.
    options.extraArguments = {"--transport", "tcp", "--fps", "0", "--jpeg-dir", folder.Path().string()};
    vxtest::VxDevice device(options);

    CountingWindow counter;
    const gdi::HWND window = gdi::CreateChildWindow(nullptr, gdi::RECT{0, 0, 8, 8}, counter, FreeFrame);
    viewer::StreamReceiver receiver;
    receiver.Configure(u"127.0.0.1", static_cast<std::uint16_t>(device.ImagePort()), u"224.0.0.1", 10002);
    receiver.Start(window);

    // lostFrameCount is global, so only the increase during this run is reported.
    const std::uint32_t lostBefore = viewer::lostFrameCount;
    // Each iteration pumps Qt events for 1000 ms, in slices of at most 50 ms.
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    receiver.Stop();
    gdi::DestroyWindow(window);
    // kIsRate divides by the measured time, giving frames per second and MB per second over the
    // three iterations.
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(counter.frames), benchmark::Counter::kIsRate);
    state.counters["MB"] =
        benchmark::Counter(static_cast<double>(counter.bytes) / 1e6, benchmark::Counter::kIsRate);
    // A plain total, not a rate.
    state.counters["lost"] = static_cast<double>(viewer::lostFrameCount - lostBefore);
}
// Real time, because the iterations wait on the wall clock rather than use CPU.
BENCHMARK(BM_ReceiveFullHdFramesOverLoopbackTcp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
