/*
 * Builds wire packets as fixed kPacketSize arrays: a 12-byte header (a 16-bit length, then type,
 * frame number, and 32-bit total size and fragment index, all multi-byte fields little-endian)
 * followed by the payload. MakePacket writes one packet from PacketFields, FramePackets cuts a
 * whole frame into consecutive fragments, and PatternBytes supplies repeatable content.
 */
#pragma once

// Builds the image stream's packets for tests, benchmarks and the fuzzer's seeds.

#include "viewer/receiver/packet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace viewer::testing {

using Packet = std::array<std::uint8_t, kPacketSize>;

// The field order allows {frameNo, total, index} brace initialisation; the defaults make a JPEG
// fragment.
struct PacketFields {
    std::uint8_t frameNo = 0;
    std::uint32_t totalSize = 0;
    std::uint32_t fragmentIndex = 0;
    std::uint8_t type = kJpegFragment;
    int length = -1; // -1: 12 plus the payload's size
};

// Writes the low byte first, so 3000 (0x0BB8) becomes B8 0B 00 00.
inline void PutLe32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline Packet MakePacket(const PacketFields& fields, const std::uint8_t* payload, std::size_t payloadSize) {
    Packet packet{};
    // An explicit length is written as given, even when it disagrees with the bytes present, which
    // is how tests build malformed headers.
    const int length = fields.length >= 0 ? fields.length : static_cast<int>(kHeaderSize + payloadSize);
    packet[0] = static_cast<std::uint8_t>(length);
    packet[1] = static_cast<std::uint8_t>(length >> 8);
    packet[2] = fields.type;
    packet[3] = fields.frameNo;
    PutLe32(&packet[4], fields.totalSize);
    PutLe32(&packet[8], fields.fragmentIndex);
    // The payload is capped at kFragmentPayload bytes, and the bytes after it stay zero.
    std::copy_n(payload, std::min(payloadSize, kFragmentPayload), packet.begin() + kHeaderSize);
    return packet;
}

// The packets of one whole frame, in order.
inline std::vector<Packet> FramePackets(std::uint8_t frameNo, const std::vector<std::uint8_t>& frame) {
    std::vector<Packet> packets;
    const auto total = static_cast<std::uint32_t>(frame.size());
    for (std::uint32_t index = 0; index < FragmentCount(total); ++index) {
        const std::size_t offset = std::size_t{index} * kFragmentPayload;
        // Each fragment starts at index × 1280; only the last is shorter, as with 440 bytes for
        // 3000.
        const std::size_t size = std::min(kFragmentPayload, frame.size() - offset);
        packets.push_back(MakePacket({frameNo, total, index}, frame.data() + offset, size));
    }
    return packets;
}

// Byte i is (i × 31 + seed) modulo 256, so seed 1 starts 1, 32, 63, and another seed gives
// different bytes of the same length.
inline std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return bytes;
}

} // namespace viewer::testing
