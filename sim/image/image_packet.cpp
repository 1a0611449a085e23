/*
 * Builds the image stream's fixed 1292-byte packets and splits a JPEG into them.
 */
#include "sim/image/image_packet.h"

#include <QtEndian>
#include <cstring>

namespace vxsim {

QByteArray MakePacket(const PacketFields& fields, QByteArrayView payload) {
    QByteArray packet(kPacketSize, '\0');
    char* bytes = packet.data();
    // Header layout: bytes 0-1 length, 2 type, 3 frame number, 4-7 total size, 8-11 fragment
    // index; the zero-filled buffer pads short payloads.
    qToLittleEndian<uint16_t>(fields.length, bytes);
    bytes[2] = static_cast<char>(fields.type);
    bytes[3] = static_cast<char>(fields.frameNo);
    qToLittleEndian<uint32_t>(fields.totalSize, bytes + 4);
    qToLittleEndian<uint32_t>(fields.fragmentIndex, bytes + 8);
    std::memcpy(bytes + kPacketHeaderSize, payload.data(),
                std::min<size_t>(payload.size(), kFragmentPayload));
    return packet;
}

std::vector<QByteArray> FragmentFrame(const QByteArray& jpeg, uint8_t frameNo) {
    std::vector<QByteArray> packets;
    const auto total = static_cast<uint32_t>(jpeg.size());
    // A 3000-byte JPEG gives fragments 0, 1 and 2 with payloads of 1280, 1280 and 440 bytes and
    // lengths of 1292, 1292 and 452; an empty JPEG gives no packets.
    for (uint32_t offset = 0, index = 0; offset < total; offset += kFragmentPayload, ++index) {
        const QByteArrayView payload =
            QByteArrayView(jpeg).sliced(offset, std::min<uint32_t>(kFragmentPayload, total - offset));
        packets.push_back(MakePacket({static_cast<uint16_t>(kPacketHeaderSize + payload.size()),
                                      kJpegFragmentType, frameNo, total, index},
                                     payload));
    }
    return packets;
}

} // namespace vxsim
