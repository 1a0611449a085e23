#pragma once

// Reception statistics of the overlay: frame rate and bit rate averaged over the last FPSAverage
// frames measured, lost and skipped images.

#include <cstdint>
#include <memory>

namespace viewer {

// The most entries a ring holds: a larger FPSAverage averages over this many frames.
constexpr std::int32_t kLongestRing = 65536;

class Statistics {
public:
    explicit Statistics(std::int32_t averageOver);

    // Entries per ring: `averageOver` up to kLongestRing; none when below 1.
    std::int32_t Length() const { return length_; }
    // Rings of the new length, zeroed, index 0. They are allocated when a frame is first measured,
    // so a page's FPSAverage costs nothing until the overlay needs it.
    void Resize(std::int32_t averageOver);
    // Zeroes both rings; the index stays.
    void ZeroRings();

    // One decoded frame in DebugMode at tick `now`: the first only sets the last tick; later ones
    // update the rates and statsText.
    void Measure(std::uint32_t now, std::uint32_t frameSize, bool overTcp);

    // Megabits (of 2^20 bits) per second over the size ring, after storing `frameSize`; 0.0 until the
    // ring is full, or when the rings cannot be allocated. Advances the index.
    double BitRate(std::uint32_t frameSize);
    // Frames per second over the interval ring, after storing `interval`; 0.0 until it is full.
    double FrameRate(std::uint32_t interval);

    std::uint32_t skippedFrames = 0;
    std::uint32_t shownLostFrames = 0;
    std::uint32_t lastTick = 0; // 0 = not yet set
    char statsText[128] = {};

private:
    bool HaveRings();

    std::int32_t length_ = 0;
    std::unique_ptr<std::uint32_t[]> intervalRing_;
    std::unique_ptr<std::uint32_t[]> sizeRing_;
    std::int32_t index_ = 0; // shared by both rings
};

} // namespace viewer
