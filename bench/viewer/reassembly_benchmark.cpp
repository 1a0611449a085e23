// Reassembly of a stream of 1920 x 1080 frames from prepared packets, against a plain copy of the
// same payload bytes into a frame buffer.

#include "bench/viewer/test_jpeg.h"
#include "viewer/receiver/frame_reassembly.h"
#include "viewer/receiver/tests/packet_builder.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

using viewer::testing::FramePackets;
using viewer::testing::Packet;

// Each frame gets a different seed, so the eight JPEGs differ in content and size.
constexpr int kFramesInStream = 8;

// The packets of all frames in order, the sum of their JPEG sizes, and the largest single JPEG.
struct Stream {
    std::vector<Packet> packets;
    std::size_t payloadBytes = 0;
    std::size_t frameSize = 0;
};

const Stream& PreparedStream() {
    // Built on the first call by a static initializer and shared by both benchmarks, so preparing
    // the stream is never timed.
    static const Stream stream = [] {
        Stream made;
        for (int frame = 0; frame < kFramesInStream; ++frame) {
            const std::vector<std::uint8_t> jpeg = viewer::bench::MakeFullHdJpeg(frame);
            // The frame number goes into a uint8_t; 0 to 7 fits.
            const std::vector<Packet> packets = FramePackets(static_cast<std::uint8_t>(frame), jpeg);
            made.packets.insert(made.packets.end(), packets.begin(), packets.end());
            made.payloadBytes += jpeg.size();
            made.frameSize = std::max(made.frameSize, jpeg.size());
        }
        return made;
    }();
    return stream;
}

void BM_ReassembleFullHdStream(benchmark::State& state) {
    const Stream& stream = PreparedStream();
    viewer::ReassemblyTable table;
    std::size_t frames = 0;
    for (auto _ : state) {
        for (const Packet& packet : stream.packets) {
            // Returns non-null only for the packet that completes a frame. frames therefore totals
            // completed frames over all iterations, not per iteration.
            std::unique_ptr<viewer::ReceivedFrame> frame = table.Reassemble(packet.data(), 1);
            frames += frame != nullptr;
            benchmark::DoNotOptimize(frame);
        }
    }
    // Every iteration feeds the whole stream, so the bytes equal iterations times the payload of
    // all eight frames.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.payloadBytes));
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_ReassembleFullHdStream)->Unit(benchmark::kMicrosecond);

// The floor: the same payload bytes copied at their offsets into one reused frame buffer.
void BM_MemcpySamePayload(benchmark::State& state) {
    const Stream& stream = PreparedStream();
    // One fragment's payload of room past the largest frame, for copies placed at fragment
    // offsets.
    std::vector<std::uint8_t> frame(stream.frameSize + viewer::kFragmentPayload);
    for (auto _ : state) {
        for (const Packet& packet : stream.packets) {
            const viewer::PacketHeader header = viewer::ReadPacketHeader(packet.data());
            // Each fragment's payload, header.length minus the header, goes to fragmentIndex ×
            // kFragmentPayload; fragment 3, for example, starts at 3 × kFragmentPayload.
            std::memcpy(frame.data() + std::size_t{header.fragmentIndex} * viewer::kFragmentPayload,
                        packet.data() + viewer::kHeaderSize, header.length - viewer::kHeaderSize);
        }
        benchmark::DoNotOptimize(frame.data());
        // Keeps the compiler from dropping the copies as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.payloadBytes));
}
BENCHMARK(BM_MemcpySamePayload)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
