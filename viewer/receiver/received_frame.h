#pragma once

#include <cstdint>
#include <memory>

namespace viewer {

// One complete JPEG frame on its way from the receiver to the decoder. Whoever holds the pointer owns
// the frame; deleting it frees the data.
struct ReceivedFrame {
    std::unique_ptr<std::uint8_t[]> data; // the slot's buffer, taken over without copying
    std::uint32_t size = 0;               // totalSize; data holds at least this many bytes
    std::uint32_t lostFrames = 0;         // lostFrameCount when the frame completed
    std::uint8_t overTcp = 0;             // 1: the completing packet came over TCP, 0: as a datagram
    ReceivedFrame* next = nullptr;        // link of the control's frame queue
};

} // namespace viewer
