#include "platform/wininet/cancel_signal.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vx::wininet {

CancelSignal::CancelSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (fd_ < 0)
        throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

CancelSignal::~CancelSignal() {
    ::close(fd_);
}

void CancelSignal::Cancel() {
    if (cancelled_.exchange(true, std::memory_order_acq_rel))
        return;
    const std::uint64_t one = 1;
    // The counter stays readable from now on; a failed write could only mean an overflow, which one write
    // cannot cause.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

} // namespace vx::wininet
