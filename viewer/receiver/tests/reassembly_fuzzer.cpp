// Feeds a run of packets to one reassembly table; whatever completes is checked against its size.

#include "viewer/receiver/frame_reassembly.h"
#include "viewer/receiver/packet.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    viewer::ReassemblyTable table;
    // Short inputs still make packets: each one is 1292 bytes of the input, zero-filled past its end.
    // Packets share most of their bytes so that fragments of one frame meet: every packet is the
    // input's next 16 bytes (header plus a little payload) laid over a constant payload.
    std::uint8_t packet[viewer::kPacketSize];
    std::memset(packet, 0xAB, sizeof packet);
    for (std::size_t offset = 0; offset < size; offset += 16) {
        const std::size_t take = size - offset < 16 ? size - offset : 16;
        std::memcpy(packet, data + offset, take);
        // Keep frames small enough that a run of packets can finish one.
        packet[6] = 0;
        packet[7] = 0;
        std::unique_ptr<viewer::ReceivedFrame> frame =
            table.Reassemble(packet, static_cast<std::uint8_t>(offset & 1));
        if (frame && frame->size > 0)
            (void)frame->data[frame->size - 1];
    }
    return 0;
}
