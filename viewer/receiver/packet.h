#pragma once

// The image stream's packet: a 12-byte little-endian header and up to 1280 bytes of one fragment of
// a JPEG frame, always 1292 bytes on the wire.

#include <cstddef>
#include <cstdint>

namespace viewer {

constexpr std::size_t kPacketSize = 1292;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kFragmentPayload = 1280;
constexpr std::uint32_t kLargestFrame = 5 * 1048576;
constexpr std::uint8_t kJpegFragment = 1;

struct PacketHeader {
    std::uint16_t length;        // 12 + valid payload bytes
    std::uint8_t type;           // kJpegFragment, else ignored
    std::uint8_t frameNo;        // frame number modulo 256: the reassembly slot
    std::uint32_t totalSize;     // bytes of the whole frame
    std::uint32_t fragmentIndex; // payload belongs at fragmentIndex * 1280
};

inline PacketHeader ReadPacketHeader(const std::uint8_t* packet) {
    const auto le32 = [packet](std::size_t at) {
        return static_cast<std::uint32_t>(packet[at]) | static_cast<std::uint32_t>(packet[at + 1]) << 8 |
               static_cast<std::uint32_t>(packet[at + 2]) << 16 |
               static_cast<std::uint32_t>(packet[at + 3]) << 24;
    };
    return PacketHeader{static_cast<std::uint16_t>(packet[0] | packet[1] << 8), packet[2], packet[3], le32(4),
                        le32(8)};
}

inline std::uint32_t FragmentCount(std::uint32_t totalSize) {
    return static_cast<std::uint32_t>((std::uint64_t{totalSize} + kFragmentPayload - 1) / kFragmentPayload);
}

} // namespace viewer
