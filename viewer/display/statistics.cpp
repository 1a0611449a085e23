/*
 * Averages frame rate and bit rate over two rings of length_ entries that share one index. Measure
 * calls BitRate, which stores the size and advances the index, and then FrameRate, which wraps the
 * index and stores the interval one slot after the size. That order matters, because only
 * FrameRate wraps the index.
 */
#include "viewer/display/statistics.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace viewer {
namespace {

bool AnyZero(const std::uint32_t* ring, std::int32_t length) {
    return std::find(ring, ring + length, 0u) != ring + length;
}

std::uint32_t Sum(const std::uint32_t* ring, std::int32_t length) {
    std::uint32_t sum = 0;
    for (std::int32_t i = 0; i < length; ++i)
        sum += ring[i];
    return sum;
}

} // namespace

Statistics::Statistics(std::int32_t averageOver) {
    Resize(averageOver);
}

void Statistics::Resize(std::int32_t averageOver) {
    intervalRing_.reset();
    sizeRing_.reset();
    // A negative length becomes 0, which turns both rates off. The old rings are dropped, so
    // HaveRings allocates new zeroed ones.
    length_ = std::clamp(averageOver, 0, kLongestRing);
    index_ = 0;
}

bool Statistics::HaveRings() {
    if (length_ < 1)
        return false;
    if (!intervalRing_ || !sizeRing_) {
        const auto entries = static_cast<std::size_t>(length_);
        // With nothrow, a failed allocation leaves a null ring and both rates read 0.0 instead of
        // throwing.
        intervalRing_.reset(new (std::nothrow) std::uint32_t[entries]());
        sizeRing_.reset(new (std::nothrow) std::uint32_t[entries]());
    }
    return intervalRing_ && sizeRing_;
}

void Statistics::ZeroRings() {
    if (intervalRing_)
        std::fill(intervalRing_.get(), intervalRing_.get() + length_, 0u);
    if (sizeRing_)
        std::fill(sizeRing_.get(), sizeRing_.get() + length_, 0u);
}

double Statistics::BitRate(std::uint32_t frameSize) {
    if (!HaveRings())
        return 0.0;
    // index_ is below length_ here only because FrameRate wrapped it after the previous frame.
    sizeRing_[index_] = frameSize;
    index_ += 1;
    if (AnyZero(sizeRing_.get(), length_))
        return 0.0;
    const std::uint32_t bytes = Sum(sizeRing_.get(), length_);
    const std::uint32_t milliseconds = Sum(intervalRing_.get(), length_);
    if (milliseconds == 0)
        return 0.0; // one-entry rings: the size is stored before its interval
    // 0x1p-17 is 8 bits over 2^20. For example, 500000 bytes in 1000 ms give about 3.81.
    return (bytes * 0x1p-17) / (milliseconds * 0.001);
}

double Statistics::FrameRate(std::uint32_t interval) {
    if (!HaveRings())
        return 0.0;
    // Intervals are averaged with integer division: intervals of 33, 34 and 33 ms give a mean of
    // 33 and a rate of 30.3.
    if (index_ == length_)
        index_ = 0;
    intervalRing_[index_] = interval;
    if (AnyZero(intervalRing_.get(), length_))
        return 0.0;
    // Every entry is at least 1, so the mean is too.
    return 1000.0 / (Sum(intervalRing_.get(), length_) / static_cast<std::uint32_t>(length_));
}

void Statistics::Measure(std::uint32_t now, std::uint32_t frameSize, bool overTcp) {
    // A lastTick of 0 means there was no earlier frame. A real tick of 0 is treated the same way.
    if (lastTick != 0) {
        const double megabits = BitRate(frameSize);
        const double frames = FrameRate(now - lastTick);
        std::snprintf(statsText, sizeof statsText,
                      "Recv %s, Mode %.1fFPS, %.1fMbps, UnRecvImage=%d, SkipImage=%d",
                      overTcp ? "TCP" : "UDP", frames, megabits, static_cast<int>(shownLostFrames),
                      static_cast<int>(skippedFrames));
    }
    lastTick = now;
}

} // namespace viewer
