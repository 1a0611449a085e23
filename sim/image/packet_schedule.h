#pragma once

#include "sim/fault_table.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <vector>

namespace vxsim {

// The packets that go out for one frame, in the order they go out, with the stream faults
// applied: shuffled, repeated or missing fragments, two frames interleaved, and packets that a
// receiver must ignore (oversize totalSize, another type).
class PacketSchedule {
public:
    explicit PacketSchedule(const FaultTable& faults) : faults_(faults) {}

    // Packets to send now for frame `number`. With interleaved frames, every other call holds
    // its frame back and the next call sends both, mixed.
    std::vector<QByteArray> PacketsFor(uint32_t number, const QByteArray& jpeg);
    // Datagrams that only the multicast side sends after a frame (short ones, to be ignored).
    std::vector<QByteArray> ExtraDatagrams() const;

private:
    std::vector<QByteArray> FaultedFrame(uint32_t number, const QByteArray& jpeg);

    const FaultTable& faults_;
    QRandomGenerator random_{20261212};
    std::vector<QByteArray> held_;
};

} // namespace vxsim
