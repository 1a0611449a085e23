#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace vxsim {

// The image stream's packet: a 12-byte little-endian header (length, type, frameNo, totalSize,
// fragmentIndex) and 1280 payload bytes, always 1292 bytes on the wire.
constexpr int kPacketSize = 1292;
constexpr int kPacketHeaderSize = 12;
constexpr int kFragmentPayload = 1280;
constexpr uint32_t kLargestFrame = 5 * 1024 * 1024;
constexpr uint8_t kJpegFragmentType = 1;

struct PacketFields {
    uint16_t length = 0;
    uint8_t type = kJpegFragmentType;
    uint8_t frameNo = 0;
    uint32_t totalSize = 0;
    uint32_t fragmentIndex = 0;
};

// One packet; `payload` holds at most 1280 bytes, the rest is zero.
QByteArray MakePacket(const PacketFields& fields, QByteArrayView payload);
// The packets of one frame, fragment 0 first.
std::vector<QByteArray> FragmentFrame(const QByteArray& jpeg, uint8_t frameNo);

} // namespace vxsim
