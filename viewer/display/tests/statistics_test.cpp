/*
 * Checks the rate arithmetic of Statistics by feeding Measure ticks a fixed interval apart and
 * reading statsText. Also checks that FrameQueue hands over only its newest frame, counts the rest
 * as skipped and frees whatever it still holds.
 */
#include "viewer/display/frame_queue.h"
#include "viewer/display/statistics.h"

#include <gtest/gtest.h>
#include <string>

namespace viewer {
namespace {

// Measures `count` frames of `size` bytes, `interval` ms apart, starting at tick 1000.
void MeasureFrames(Statistics& statistics, int count, std::uint32_t size, std::uint32_t interval,
                   bool overTcp = true) {
    for (int i = 0; i < count; ++i) {
        // The first call uses tick 1000, and each later one adds the interval to lastTick.
        statistics.Measure(statistics.lastTick == 0 ? 1000 : statistics.lastTick + interval, size, overTcp);
    }
}

TEST(Statistics, TenFramesOfFiftyThousandBytesEveryHundredMilliseconds) {
    Statistics statistics(10);
    MeasureFrames(statistics, 5, 50000, 100);
    // Four measurements into rings of 10 still leave zeros, so both rates print 0.0.
    EXPECT_STREQ(statistics.statsText, "Recv TCP, Mode 0.0FPS, 0.0Mbps, UnRecvImage=0, SkipImage=0");
    // Both rings are full once 11 intervals have been measured.
    MeasureFrames(statistics, 7, 50000, 100);
    // 500000 bytes over 1000 ms give 3.81 Mbps, and 1000 / 100 ms gives 10 frames per second.
    EXPECT_STREQ(statistics.statsText, "Recv TCP, Mode 10.0FPS, 3.8Mbps, UnRecvImage=0, SkipImage=0");
}

TEST(Statistics, FirstFrameOnlySetsTheTickAndTheSecondShowsZeros) {
    Statistics statistics(10);
    statistics.Measure(5000, 1000, false);
    EXPECT_EQ(statistics.lastTick, 5000u);
    EXPECT_STREQ(statistics.statsText, "");
    statistics.shownLostFrames = 3;
    statistics.skippedFrames = 2;
    // One measurement fills one of ten entries, so both rates read 0.0 while the two counters
    // print as set.
    statistics.Measure(5040, 1000, false);
    EXPECT_STREQ(statistics.statsText, "Recv UDP, Mode 0.0FPS, 0.0Mbps, UnRecvImage=3, SkipImage=2");
}

TEST(Statistics, ResizingStartsTheAverageAfresh) {
    Statistics statistics(10);
    MeasureFrames(statistics, 12, 50000, 100);
    // Resize drops both rings and restarts the index, so the old 100 ms entries play no part.
    statistics.Resize(5);
    // lastTick survives Resize, so all four frames are measured, 200 ms apart, into five-entry
    // rings that still hold a zero.
    MeasureFrames(statistics, 4, 50000, 200);
    EXPECT_NE(std::string(statistics.statsText).find("0.0FPS, 0.0Mbps"), std::string::npos)
        << statistics.statsText;
    MeasureFrames(statistics, 2, 50000, 200);
    // 250000 bytes over 1000 ms give 1.9 Mbps, and 1000 / 200 ms gives 5 frames per second.
    EXPECT_NE(std::string(statistics.statsText).find("5.0FPS, 1.9Mbps"), std::string::npos)
        << statistics.statsText;
}

TEST(Statistics, ZeroedRingsReadZeroUntilRefilled) {
    Statistics statistics(2);
    MeasureFrames(statistics, 4, 1000, 50);
    EXPECT_NE(std::string(statistics.statsText).find("20.0FPS"), std::string::npos) << statistics.statsText;
    // The index is kept, so one more frame refills only one of the two slots, and both rates read
    // 0.0 again.
    statistics.ZeroRings();
    MeasureFrames(statistics, 1, 1000, 50);
    EXPECT_NE(std::string(statistics.statsText).find("0.0FPS, 0.0Mbps"), std::string::npos)
        << statistics.statsText;
}

TEST(Statistics, RingLengthsWithoutAnAverageStaySafe) {
    struct Case {
        std::int32_t averageOver;
        std::int32_t length;
        const char* expected; // after three frames of 1000 bytes, 100 ms apart
    };
    // Length 1 fills both rings at once: 1000 bytes in 100 ms is about 0.076 Mbps, printed as 0.1.
    // Length 0 reads 0.0 throughout, and 65536 entries are far from full after two measurements.
    const Case cases[] = {
        {1, 1, "Mode 10.0FPS, 0.1Mbps"}, // the size is stored before its interval: never a division by 0
        {0, 0, "Mode 0.0FPS, 0.0Mbps"},         {-4, 0, "Mode 0.0FPS, 0.0Mbps"},
        {65537, 65536, "Mode 0.0FPS, 0.0Mbps"}, {INT32_MAX, 65536, "Mode 0.0FPS, 0.0Mbps"},
    };
    for (const Case& c : cases) {
        Statistics statistics(c.averageOver);
        EXPECT_EQ(statistics.Length(), c.length);
        statistics.Measure(1000, 1000, true);
        statistics.Measure(1100, 1000, true);
        // After two frames, a one-entry ring holds a size but an interval sum of 0, which BitRate
        // catches before dividing.
        EXPECT_EQ(std::string(statistics.statsText).find("inf"), std::string::npos) << statistics.statsText;
        statistics.Measure(1200, 1000, true);
        EXPECT_NE(std::string(statistics.statsText).find(c.expected), std::string::npos)
            << c.averageOver << ": " << statistics.statsText;
    }
}

// Made with new because Append takes over a raw pointer, which the queue later deletes.
ReceivedFrame* Frame(std::uint32_t lostFrames) {
    auto* frame = new ReceivedFrame;
    frame->data = std::make_unique<std::uint8_t[]>(1);
    frame->size = 1;
    frame->lostFrames = lostFrames;
    return frame;
}

TEST(FrameQueue, OnlyTheNewestFrameIsTakenAndTheOthersCountAsSkipped) {
    FrameQueue queue;
    queue.Append(Frame(1));
    queue.Append(Frame(2));
    std::uint32_t skipped = 5;
    const std::unique_ptr<ReceivedFrame> newest = queue.TakeNewest(skipped);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->lostFrames, 2u);
    // One older frame was deleted, so the count goes from 5 to 6.
    EXPECT_EQ(skipped, 6u);
    EXPECT_EQ(queue.TakeNewest(skipped), nullptr); // the second WM_FRAME_DECODE finds nothing
    EXPECT_EQ(skipped, 6u);
}

TEST(FrameQueue, ClearingAndDestroyingFreeQueuedFrames) {
    FrameQueue queue;
    queue.Append(Frame(1));
    queue.Clear();
    std::uint32_t skipped = 0;
    EXPECT_EQ(queue.TakeNewest(skipped), nullptr);
    queue.Append(Frame(2)); // freed by the queue's destructor; the sanitizer build checks it
}

} // namespace
} // namespace viewer
