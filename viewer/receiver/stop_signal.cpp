#include "viewer/receiver/stop_signal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace viewer {

// Without a descriptor (none left in the process) poll skips it: a connect then ends at its time-out.
StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0)
        ::close(fd_);
}

void StopSignal::Raise() {
    {
        std::lock_guard guard(mutex_);
        raised_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
    wakeUp_.notify_all();
}

void StopSignal::Reset() {
    std::lock_guard guard(mutex_);
    raised_ = false;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
}

bool StopSignal::Raised() const {
    std::lock_guard guard(mutex_);
    return raised_;
}

void StopSignal::Notify() {
    { std::lock_guard guard(mutex_); }
    wakeUp_.notify_all();
}

} // namespace viewer
