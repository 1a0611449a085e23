/*
 * Checks ReassemblyTable, which gathers the fixed-size packets of one frame into the slot picked
 * by the frame number and returns a ReceivedFrame once every payload byte of the announced total
 * has arrived. Each test builds packets with the packet builder, feeds them through
 * Reassemble(packet, overTcp), then reads PacketCount, MissingFragments, a slot's fields or the
 * process-wide lostFrameCount. Together they cover fragment order, duplicates, a slot restarted by
 * a new total size, the header checks and their limits, and the purge of older partial frames,
 * counted modulo 256, that a completed frame triggers.
 */
#include "viewer/receiver/frame_reassembly.h"
#include "viewer/receiver/tests/packet_builder.h"

#include <gtest/gtest.h>

namespace viewer {
namespace {

using testing::FramePackets;
using testing::MakePacket;
using testing::Packet;
using testing::PacketFields;
using testing::PatternBytes;

// Copies exactly frame.size bytes out of the frame's buffer so that a whole frame compares against
// the pattern with one EXPECT_EQ.
std::vector<std::uint8_t> Bytes(const ReceivedFrame& frame) {
    return std::vector<std::uint8_t>(frame.data.get(), frame.data.get() + frame.size);
}

// The 3000-byte frame in slot 7: fragments of 1280, 1280 and 440 payload bytes.
class ThreeFragmentFrame : public ::testing::Test {
protected:
    const std::vector<std::uint8_t> frame_ = PatternBytes(3000);
    // Three packets for slot 7, since 3000 = 1280 + 1280 + 440.
    const std::vector<Packet> packets_ = FramePackets(7, frame_);
    ReassemblyTable table_;
};

TEST_F(ThreeFragmentFrame, CompletesWithTheThirdPacket) {
    ASSERT_EQ(packets_.size(), 3u);
    // The first two header bytes hold the length, low byte first: 12 header bytes plus 1280
    // payload give 1292, and 12 plus 440 give 452.
    EXPECT_EQ(packets_[0][0] | packets_[0][1] << 8, 1292);
    EXPECT_EQ(packets_[2][0] | packets_[2][1] << 8, 452);

    EXPECT_EQ(table_.Reassemble(packets_[0].data(), 1), nullptr);
    EXPECT_EQ(table_.Reassemble(packets_[1].data(), 0), nullptr);
    // received counts the payload bytes stored so far: 1280 + 1280.
    EXPECT_EQ(table_.Slot(7).received, 2560u);
    // lostFrameCount is shared by the whole process, so each test compares against a snapshot
    // rather than against zero.
    const std::uint32_t lostBefore = lostFrameCount;
    const std::unique_ptr<ReceivedFrame> done = table_.Reassemble(packets_[2].data(), 1);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(Bytes(*done), frame_);
    EXPECT_EQ(done->overTcp, 1); // from the completing packet
    // lostFrames is stamped from the counter when the frame completes; nothing was lost here, so
    // it equals the snapshot.
    EXPECT_EQ(done->lostFrames, lostBefore);
    EXPECT_EQ(done->next, nullptr);
    // All three accepted packets are counted, and completion frees the slot, leaving no buffer and
    // a zero total.
    EXPECT_EQ(table_.PacketCount(), 3u);
    EXPECT_EQ(table_.Slot(7).buffer, nullptr);
    EXPECT_EQ(table_.Slot(7).total, 0u);
}

TEST_F(ThreeFragmentFrame, FragmentsInAnyOrderAndTransportOfTheLastOne) {
    // Fragments may come in any order; the result's overTcp comes from whichever call completes
    // the frame, here the 0 of the last one.
    EXPECT_EQ(table_.Reassemble(packets_[2].data(), 1), nullptr);
    EXPECT_EQ(table_.Reassemble(packets_[0].data(), 1), nullptr);
    const std::unique_ptr<ReceivedFrame> done = table_.Reassemble(packets_[1].data(), 0);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(Bytes(*done), frame_);
    EXPECT_EQ(done->overTcp, 0);
}

TEST_F(ThreeFragmentFrame, IndexPastTheEndIsIgnoredAndADuplicateCountedNotStored) {
    const std::vector<std::uint8_t> other = PatternBytes(1280, 99);
    // A 3000-byte frame has only fragments 0 to 2, so index 3 is dropped before it is counted.
    EXPECT_EQ(table_.Reassemble(MakePacket({7, 3000, 3}, other.data(), other.size()).data(), 1), nullptr);
    EXPECT_EQ(table_.PacketCount(), 0u);

    table_.Reassemble(packets_[1].data(), 1);
    // Same index as packets_[1] but other bytes: the count rises to 2 while received stays at
    // 1280, so the second copy is not written.
    table_.Reassemble(MakePacket({7, 3000, 1}, other.data(), other.size()).data(), 1);
    EXPECT_EQ(table_.PacketCount(), 2u);
    EXPECT_EQ(table_.Slot(7).received, 1280u);
    table_.Reassemble(packets_[0].data(), 1);
    const std::unique_ptr<ReceivedFrame> done = table_.Reassemble(packets_[2].data(), 1);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(Bytes(*done), frame_); // the first copy of fragment 1 stayed
}

TEST_F(ThreeFragmentFrame, APacketOfAnotherSizeStartsTheSlotAfreshWithoutCountingALoss) {
    table_.Reassemble(packets_[0].data(), 1);
    const std::uint32_t lostBefore = lostFrameCount;
    const std::vector<std::uint8_t> small = PatternBytes(100, 5);
    // A 100-byte frame for slot 7 completes from its single packet and replaces the half-filled
    // 3000-byte frame.
    const std::unique_ptr<ReceivedFrame> done = table_.Reassemble(FramePackets(7, small)[0].data(), 0);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(Bytes(*done), small);
    // Dropping the earlier partial frame for one of a new size does not count as a loss.
    EXPECT_EQ(lostFrameCount, lostBefore);
}

TEST_F(ThreeFragmentFrame, AFragmentThatDoesNotFillItsPlaceIsIgnoredSoNoFrameHasAHole) {
    // 440 + 1280 + 1280 bytes add up to the 3000 announced, but fragment 0 would leave 840 unwritten.
    const std::vector<std::uint8_t> other = PatternBytes(1280, 42);
    // A 440-byte payload where fragment 0 must carry 1280 is rejected outright.
    EXPECT_EQ(table_.Reassemble(MakePacket({7, 3000, 0}, other.data(), 440).data(), 1), nullptr);
    EXPECT_EQ(table_.Reassemble(packets_[1].data(), 1), nullptr);
    EXPECT_EQ(table_.Reassemble(packets_[2].data(), 1), nullptr);
    EXPECT_EQ(table_.PacketCount(), 2u);
    // stored counts the fragments held, here only 1 and 2.
    EXPECT_EQ(table_.Slot(7).stored, 2u);
    const std::unique_ptr<ReceivedFrame> done = table_.Reassemble(packets_[0].data(), 1);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(Bytes(*done), frame_);
}

TEST(Reassembly, PacketsFailingTheChecksAreIgnoredAndNotCounted) {
    const std::vector<std::uint8_t> payload = PatternBytes(1280);
    struct Case {
        const char* name;
        PacketFields fields;
    };
    // Each case breaks one header rule. Every packet carries 1280 payload bytes, so with the
    // default length it is 1292 long; fragment 2 of 3000 bytes must carry 440, which is why the
    // last two cases fail.
    const Case cases[] = {
        {"type 2", {.frameNo = 1, .totalSize = 3000, .type = 2}},
        {"frame above 5 MiB", {.frameNo = 1, .totalSize = 5242881}},
        {"index past the end", {.frameNo = 1, .totalSize = 3000, .fragmentIndex = 3}},
        {"empty frame", {.frameNo = 1, .totalSize = 0}},
        {"length below the header", {.frameNo = 1, .totalSize = 3000, .length = 11}},
        {"length past the packet", {.frameNo = 1, .totalSize = 3000, .length = 1293}},
        {"length 65535", {.frameNo = 1, .totalSize = 3000, .length = 65535}},
        {"fragment short of its 1280 bytes", {.frameNo = 1, .totalSize = 3000, .length = 12 + 440}},
        {"last fragment longer than the rest", {.frameNo = 1, .totalSize = 3000, .fragmentIndex = 2}},
        {"last fragment shorter than the rest",
         {.frameNo = 1, .totalSize = 3000, .fragmentIndex = 2, .length = 12 + 439}},
    };
    for (const Case& c : cases) {
        // A fresh table per case keeps one rejection from affecting the next case.
        ReassemblyTable table;
        EXPECT_EQ(table.Reassemble(MakePacket(c.fields, payload.data(), payload.size()).data(), 0), nullptr)
            << c.name;
        EXPECT_EQ(table.PacketCount(), 0u) << c.name;
        // A rejected packet must not even allocate the slot's buffer.
        EXPECT_EQ(table.Slot(1).buffer, nullptr) << c.name;
    }
}

TEST(Reassembly, LargestFrameIsAccepted) {
    ReassemblyTable table;
    const std::vector<std::uint8_t> payload = PatternBytes(1280);
    // 5242880 bytes is exactly 4096 full fragments of 1280, so index 4095 is the last one and is
    // full length; one byte more of total is rejected in the test above.
    EXPECT_EQ(table.Reassemble(MakePacket({.frameNo = 2, .totalSize = 5242880, .fragmentIndex = 4095},
                                          payload.data(), payload.size())
                                   .data(),
                               0),
              nullptr);
    EXPECT_EQ(table.PacketCount(), 1u);
    // The slot keeps the announced total while the other 4095 fragments are outstanding.
    EXPECT_EQ(table.Slot(2).total, 5242880u);
}

TEST(Reassembly, CompletionPurgesTheOldestPartialFramesOnly) {
    ReassemblyTable table;
    const std::vector<std::uint8_t> payload = PatternBytes(1280);
    // Partial frames of five fragments with one received, in slots 10 (5 ahead of 5: stays), 20 (15
    // ahead: purged), 64 (59 ahead: purged), 65 (60 ahead: stays) and 4 (behind: stays).
    for (const std::uint8_t slot : {10, 20, 64, 65, 4})
        table.Reassemble(MakePacket({slot, 5 * 1280, 0}, payload.data(), payload.size()).data(), 0);
    // And in slot 30 (25 ahead: purged) a 3000-byte frame missing only its short last fragment.
    for (const std::uint32_t index : {0u, 1u})
        table.Reassemble(MakePacket({30, 3000, index}, payload.data(), payload.size()).data(), 0);
    // Frame 5 is a single 10-byte packet, so the next call completes it and triggers the purge.
    const std::uint32_t lostBefore = lostFrameCount;
    const std::unique_ptr<ReceivedFrame> done =
        table.Reassemble(FramePackets(5, PatternBytes(10))[0].data(), 0);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->lostFrames, lostBefore); // taken before the purge
    // Slots 20, 30 and 64 are purged, and each one counts as a lost frame.
    EXPECT_EQ(lostFrameCount, lostBefore + 3);
    // Slots 20 and 64 each lack 4 of their 5 fragments, and slot 30 lacks its 440-byte last one.
    EXPECT_EQ(table.MissingFragments(), 2u * 4 + 1); // every fragment that never came, short or not
    EXPECT_EQ(table.Slot(20).buffer, nullptr);
    EXPECT_EQ(table.Slot(30).buffer, nullptr);
    EXPECT_EQ(table.Slot(64).buffer, nullptr);
    // Slots 10 and 65 lie 5 and 60 ahead of frame 5, outside the purged range, and slot 4 is
    // behind it, so their buffers remain.
    for (const std::uint8_t slot : {10, 65, 4})
        EXPECT_NE(table.Slot(slot).buffer, nullptr) << int{slot};
}

TEST(Reassembly, PurgeWrapsAroundTheTable) {
    ReassemblyTable table;
    const std::vector<std::uint8_t> payload = PatternBytes(1280);
    // A 2 × 1280 frame with one fragment received, so exactly one fragment is missing.
    table.Reassemble(MakePacket({4, 2 * 1280, 0}, payload.data(), payload.size()).data(), 0); // 250 + 10
    const std::uint32_t lostBefore = lostFrameCount;
    // Frame numbers are 8-bit, so slot 4 lies 10 ahead of frame 250 (260 − 256) and is purged when
    // frame 250's single packet completes.
    ASSERT_NE(table.Reassemble(FramePackets(250, PatternBytes(10))[0].data(), 0), nullptr);
    EXPECT_EQ(lostFrameCount, lostBefore + 1);
    EXPECT_EQ(table.MissingFragments(), 1u);
}

} // namespace
} // namespace viewer
