/*
 * A locked, singly linked list of received frames, chained through each frame's own next pointer.
 * Append adds at the tail. TakeNewest keeps only the tail and deletes everything before it. Clear,
 * which the destructor also runs, deletes them all.
 */
#include "viewer/display/frame_queue.h"

#include <mutex>

namespace viewer {

FrameQueue::~FrameQueue() {
    Clear();
}

void FrameQueue::Append(ReceivedFrame* frame) {
    std::lock_guard guard(lock_);
    frame->next = nullptr;
    if (tail_ == nullptr)
        head_ = frame;
    else
        tail_->next = frame;
    tail_ = frame;
}

std::unique_ptr<ReceivedFrame> FrameQueue::TakeNewest(std::uint32_t& skipped) {
    std::lock_guard guard(lock_);
    if (head_ == nullptr)
        return nullptr;
    // With one queued frame head_ already equals tail_, so nothing is counted as skipped.
    while (head_ != tail_) {
        ReceivedFrame* older = head_;
        head_ = older->next;
        delete older;
        ++skipped;
    }
    std::unique_ptr<ReceivedFrame> newest(tail_);
    newest->next = nullptr;
    head_ = tail_ = nullptr;
    return newest;
}

void FrameQueue::Clear() {
    std::lock_guard guard(lock_);
    while (head_ != nullptr) {
        ReceivedFrame* frame = head_;
        head_ = frame->next;
        delete frame;
    }
    tail_ = nullptr;
}

} // namespace viewer
