#pragma once

// The control's queue of received frames, between WM_FRAME_READY and the decoder.

#include "platform/gdi/critical_section.h"
#include "viewer/receiver/received_frame.h"

#include <cstdint>
#include <memory>

namespace viewer {

class FrameQueue {
public:
    FrameQueue() = default;
    ~FrameQueue();
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // Appends at the tail; the queue owns the frame from here (transfer full).
    void Append(ReceivedFrame* frame);
    // Takes the newest frame (transfer full to the caller, null when empty) and destroys the older
    // ones, adding their number to `skipped`.
    std::unique_ptr<ReceivedFrame> TakeNewest(std::uint32_t& skipped);
    // Destroys every queued frame.
    void Clear();

private:
    gdi::CriticalSection lock_; // the queue lock
    ReceivedFrame* head_ = nullptr;
    ReceivedFrame* tail_ = nullptr;
};

} // namespace viewer
