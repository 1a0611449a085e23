#pragma once

// How the control tells the receiver threads to stop at once: a flag, a descriptor that a socket
// wait polls beside its socket, and a condition for the timed waits between attempts.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace viewer {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Any thread: wakes every wait, the descriptor's included.
    void Raise();
    // Before the threads start again; nobody may be waiting.
    void Reset();
    bool Raised() const;
    // Readable while raised.
    int Fd() const { return fd_; }

    // Makes the waits look at their conditions again (something they wait for has happened).
    void Notify();
    // Waits up to `duration`, until raised or until `done` holds after a Notify. True when raised.
    template <typename Predicate> bool WaitFor(std::chrono::milliseconds duration, Predicate done) {
        std::unique_lock guard(mutex_);
        wakeUp_.wait_for(guard, duration, [&] { return raised_ || done(); });
        return raised_;
    }

private:
    int fd_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool raised_ = false;
};

} // namespace viewer
