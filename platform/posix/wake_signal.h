#pragma once

// A switch set from any thread that wakes every wait on it at once: a poll that watches its
// descriptor beside a socket, and a timed wait on its condition.

#include "platform/posix/owned_fd.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vx::posix {

class WakeSignal {
public:
    WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Any thread: wakes every wait, the descriptor's included.
    void Raise();
    // Before the waits start again; nobody may be waiting.
    void Reset();
    bool Raised() const;
    // Readable while raised. Without a descriptor (none left in the process) it is -1, which poll
    // skips: a wait then ends at its time-out.
    int Fd() const { return fd_.Get(); }

    // Makes the waits look at their conditions again (something they wait for has happened).
    void Notify();
    // Waits up to `duration`, until raised or until `done` holds after a Notify. True when raised.
    template <typename Predicate> bool WaitFor(std::chrono::milliseconds duration, Predicate done) {
        std::unique_lock guard(mutex_);
        wakeUp_.wait_for(guard, duration, [&] { return raised_ || done(); });
        return raised_;
    }

private:
    OwnedFd fd_;
    mutable std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool raised_ = false;
};

} // namespace vx::posix
