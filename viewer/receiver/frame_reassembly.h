#pragma once

// The 256-slot table in which fragments become frames. Not thread-safe: the owner serialises calls.

#include "viewer/receiver/received_frame.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace viewer {

// Partial frames purged from any receiver of the process; never reset.
extern std::atomic<std::uint32_t> lostFrameCount;

struct FrameSlot {
    std::uint32_t total = 0;
    std::uint32_t received = 0;
    std::uint32_t stored = 0;               // fragments stored, one per flag set
    std::unique_ptr<std::uint8_t[]> buffer; // FragmentCount(total) * 1280 bytes, or null when free
    std::unique_ptr<std::uint8_t[]> flags;  // 1 per fragment already stored
};

class ReassemblyTable {
public:
    // Takes one 1292-byte packet. A packet of another type, with a totalSize above the largest frame,
    // a fragmentIndex past the frame's end, or a length other than its fragment's (1280 payload bytes,
    // the rest for the last) is ignored and not counted. A frame completes when every one of its
    // fragments is stored. Returns the frame this packet completed (transfer full: the caller owns
    // it), else null.
    std::unique_ptr<ReceivedFrame> Reassemble(const std::uint8_t* packet, std::uint8_t transport);

    // Frees every partial frame without counting it lost.
    void Clear();

    // Read from other threads for the overlay.
    std::uint32_t PacketCount() const { return packetCount_.load(std::memory_order_relaxed); }
    std::uint32_t MissingFragments() const { return missingFragments_.load(std::memory_order_relaxed); }

    const FrameSlot& Slot(std::uint8_t frameNo) const { return slots_[frameNo]; }

private:
    std::unique_ptr<ReceivedFrame> Complete(FrameSlot& slot, std::uint8_t frameNo, std::uint8_t transport);
    void PurgeOldest(std::uint8_t completedFrameNo);

    std::array<FrameSlot, 256> slots_;
    std::atomic<std::uint32_t> packetCount_{0};
    std::atomic<std::uint32_t> missingFragments_{0};
};

} // namespace viewer
