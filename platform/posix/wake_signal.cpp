/*
 * Keeps a raised flag under a mutex for condition waits and mirrors it in a nonblocking eventfd
 * counter for poll; Raise sets both, and Reset clears both.
 */
#include "platform/posix/wake_signal.h"

#include <cstdint>
#include <sys/eventfd.h>

namespace vx::posix {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeSignal::Raise() {
    {
        std::lock_guard guard(mutex_);
        raised_ = true;
    }
    // The counter stays readable until Reset; a failed write could only mean an overflow.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd_.Get(), &one, sizeof one);
    wakeUp_.notify_all();
}

void WakeSignal::Reset() {
    std::lock_guard guard(mutex_);
    raised_ = false;
    std::uint64_t count = 0;
    // Without the semaphore flag, one read empties the whole counter, so two Raises need only one
    // Reset.
    [[maybe_unused]] const ssize_t read = ::read(fd_.Get(), &count, sizeof count);
}

bool WakeSignal::Raised() const {
    std::lock_guard guard(mutex_);
    return raised_;
}

void WakeSignal::Notify() {
    { std::lock_guard guard(mutex_); }
    wakeUp_.notify_all();
}

} // namespace vx::posix
