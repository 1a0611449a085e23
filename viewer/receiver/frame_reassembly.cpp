/*
 * Rebuilds JPEG frames from fixed-size fragments in a ring of 256 slots chosen by the packet's
 * frame number. Reassemble checks the header, gives the slot a buffer sized for the whole frame,
 * and stores each fragment once at its own offset. When the last missing fragment arrives,
 * Complete moves the buffer into a new ReceivedFrame. PurgeOldest then frees stale partial frames
 * further round the ring and counts them lost. lostFrameCount is shared by every table in the
 * process, while the packet and missing-fragment counters belong to one table.
 */
#include "viewer/receiver/frame_reassembly.h"

#include "viewer/receiver/packet.h"

#include <cstring>
#include <new>

namespace viewer {

// Raised only by PurgeOldest; each completed frame carries a snapshot of it.
std::atomic<std::uint32_t> lostFrameCount{0};

namespace {

// Slots 10 to 59 ahead of a completed frame, modulo 256, are purged. Completing frame 250 purges
// slots 4 to 53.
constexpr std::uint32_t kFirstPurged = 10;
constexpr std::uint32_t kLastPurged = 59;

// A null buffer is what marks a slot as free.
void Free(FrameSlot& slot) {
    slot.buffer.reset();
    slot.flags.reset();
    slot.total = 0;
    slot.received = 0;
    slot.stored = 0;
}

} // namespace

std::unique_ptr<ReceivedFrame> ReassemblyTable::Reassemble(const std::uint8_t* packet,
                                                           std::uint8_t transport) {
    const PacketHeader header = ReadPacketHeader(packet);
    if (header.type != kJpegFragment || header.totalSize > kLargestFrame)
        return nullptr;
    // Rounds up: totalSize 3000 needs 3 fragments. A totalSize of 0 gives 0 fragments, so the next
    // check rejects every index.
    const std::uint32_t fragments = FragmentCount(header.totalSize);
    if (header.fragmentIndex >= fragments)
        return nullptr;
    // Each fragment fills its whole place, so a frame whose every fragment is stored has no hole.
    const std::uint32_t place =
        header.fragmentIndex + 1 < fragments
            ? static_cast<std::uint32_t>(kFragmentPayload)
            : header.totalSize - (fragments - 1) * static_cast<std::uint32_t>(kFragmentPayload);
    // For totalSize 3000 the last fragment's place is 3000 - 2*1280 = 440 bytes, so its length
    // must be 452.
    if (header.length != kHeaderSize + place)
        return nullptr;
    // Only packets that passed the checks are counted, duplicates included.
    packetCount_.fetch_add(1, std::memory_order_relaxed);

    FrameSlot& slot = slots_[header.frameNo];
    // A slot is reused only while the frame size matches. A different size starts a new frame in
    // that slot.
    if (!slot.buffer || slot.total != header.totalSize) {
        // A partial frame of another size in this slot is given up without being counted lost.
        Free(slot);
        // The buffer is rounded up to whole fragments (3000 bytes takes 3840). The "()" zeroes
        // every flag.
        const std::size_t bufferSize = std::size_t{fragments} * kFragmentPayload;
        slot.buffer.reset(new (std::nothrow) std::uint8_t[bufferSize]);
        slot.flags.reset(new (std::nothrow) std::uint8_t[fragments]());
        // Without memory the slot stays free and the packet is dropped.
        if (!slot.buffer || !slot.flags) {
            Free(slot);
            return nullptr;
        }
        slot.total = header.totalSize;
    }
    if (slot.flags[header.fragmentIndex] != 0)
        return nullptr; // a duplicate: counted, not stored again

    slot.flags[header.fragmentIndex] = 1;
    std::memcpy(slot.buffer.get() + std::size_t{header.fragmentIndex} * kFragmentPayload,
                packet + kHeaderSize, place);
    // Once every fragment is stored, received equals total.
    slot.received += place;
    slot.stored += 1;
    if (slot.stored < fragments)
        return nullptr;
    return Complete(slot, header.frameNo, transport);
}

std::unique_ptr<ReceivedFrame> ReassemblyTable::Complete(FrameSlot& slot, std::uint8_t frameNo,
                                                         std::uint8_t transport) {
    auto frame = std::make_unique<ReceivedFrame>();
    frame->data = std::move(slot.buffer); // the slot lets go of its buffer: the frame owns it now
    frame->size = slot.total;
    // Read before this completion's own purge, so frames purged here appear only in the next
    // frame's count.
    frame->lostFrames = lostFrameCount.load(std::memory_order_relaxed);
    frame->overTcp = transport;
    // The buffer has already moved, so this clears only the flags and counters.
    Free(slot);
    PurgeOldest(frameNo);
    return frame;
}

void ReassemblyTable::PurgeOldest(std::uint8_t completedFrameNo) {
    for (std::uint32_t ahead = kFirstPurged; ahead <= kLastPurged; ++ahead) {
        FrameSlot& slot = slots_[(completedFrameNo + ahead) % slots_.size()];
        if (!slot.buffer)
            continue;
        lostFrameCount.fetch_add(1, std::memory_order_relaxed);
        // A 3-fragment frame with one fragment stored adds 2.
        missingFragments_.fetch_add(FragmentCount(slot.total) - slot.stored, std::memory_order_relaxed);
        Free(slot);
    }
}

// The counters are left as they are.
void ReassemblyTable::Clear() {
    for (FrameSlot& slot : slots_)
        Free(slot);
}

} // namespace viewer
