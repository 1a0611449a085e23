#pragma once

#include <atomic>

namespace vx::wininet {

// A one-way switch that wakes every socket wait of a connection: set when its handle is closed from any
// thread. The waits poll its descriptor beside their socket.
class CancelSignal {
public:
    CancelSignal();
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    void Cancel();
    bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Readable once Cancel() was called.
    int Fd() const { return fd_; }

private:
    int fd_;
    std::atomic<bool> cancelled_{false};
};

} // namespace vx::wininet
