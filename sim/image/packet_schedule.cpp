#include "sim/image/packet_schedule.h"

#include "sim/image/image_packet.h"

#include <algorithm>

namespace vxsim {

std::vector<QByteArray> PacketSchedule::PacketsFor(uint32_t number, const QByteArray& jpeg) {
    std::vector<QByteArray> packets = FaultedFrame(number, jpeg);
    if (!faults_.Has(Fault::InterleaveFrames))
        return packets;
    if (held_.empty()) {
        held_ = std::move(packets);
        return {};
    }
    std::vector<QByteArray> mixed;
    const std::vector<QByteArray> first = std::exchange(held_, {});
    for (size_t i = 0; i < std::max(first.size(), packets.size()); ++i) {
        if (i < first.size())
            mixed.push_back(first[i]);
        if (i < packets.size())
            mixed.push_back(packets[i]);
    }
    return mixed;
}

std::vector<QByteArray> PacketSchedule::FaultedFrame(uint32_t number, const QByteArray& jpeg) {
    const auto frameNo = static_cast<uint8_t>(number);
    std::vector<QByteArray> packets = FragmentFrame(jpeg, frameNo);
    if (faults_.Has(Fault::DropFragments) && number % 5 == 0)
        packets.pop_back();
    if (faults_.Has(Fault::ShuffleFragments))
        std::shuffle(packets.begin(), packets.end(), random_);
    if (faults_.Has(Fault::DuplicateFragments)) {
        std::vector<QByteArray> doubled;
        for (size_t i = 0; i < packets.size(); ++i) {
            doubled.push_back(packets[i]);
            if (i % 3 == 0)
                doubled.push_back(packets[i]);
        }
        packets = std::move(doubled);
    }
    const QByteArray noise(std::min<qsizetype>(jpeg.size(), kFragmentPayload), '\xEE');
    const auto length = static_cast<uint16_t>(kPacketHeaderSize + noise.size());
    // Packets for this frame's slot that a receiver must drop; they go first so that a receiver
    // that took them would ruin the frame.
    if (faults_.Has(Fault::OversizeTotal))
        packets.insert(packets.begin(),
                       MakePacket({length, kJpegFragmentType, frameNo, kLargestFrame + 1, 0}, noise));
    if (faults_.Has(Fault::ForeignType))
        packets.insert(packets.begin(),
                       MakePacket({length, 2, frameNo, static_cast<uint32_t>(jpeg.size()), 0}, noise));
    // Lengths outside 12 to 1292 for the frame's last fragment, after the frame is whole: a
    // receiver may drop them or cut them to the payload, but must not read or write past it.
    if (faults_.Has(Fault::BadLength)) {
        const uint32_t last = static_cast<uint32_t>(jpeg.size() - 1) / kFragmentPayload;
        for (const uint16_t bad : {uint16_t{4}, uint16_t{1400}})
            packets.push_back(MakePacket(
                {bad, kJpegFragmentType, frameNo, static_cast<uint32_t>(jpeg.size()), last}, noise));
    }
    return packets;
}

std::vector<QByteArray> PacketSchedule::ExtraDatagrams() const {
    if (!faults_.Has(Fault::ShortDatagrams))
        return {};
    return {QByteArray(1000, '\x01'), QByteArray()};
}

} // namespace vxsim
