#pragma once

#include "platform/posix/owned_fd.h"
#include "platform/posix/wake_signal.h"
#include "platform/wininet/socket_address.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx::wininet {

enum class IoStatus { Ok, TimedOut, Cancelled, Closed, Failed };

const char* IoStatusName(IoStatus status);

using posix::OwnedFd;

// Every wait of a connection: it ends when the socket is ready, when the connection is cancelled, or at a
// deadline set by the time-out.
class IoWaiter {
public:
    IoWaiter(const posix::WakeSignal& cancel, std::chrono::milliseconds timeout)
        : cancel_(cancel), timeout_(timeout) {}

    using Clock = std::chrono::steady_clock;

    // A wait for progress: the time-out counts from now.
    IoStatus Wait(int fd, short events) const { return WaitUntil(fd, events, Deadline()); }
    // A wait within a whole step (one reply line, one connection set-up).
    IoStatus WaitUntil(int fd, short events, Clock::time_point deadline) const;
    Clock::time_point Deadline() const { return Clock::now() + timeout_; }
    bool Cancelled() const { return cancel_.Raised(); }

private:
    const posix::WakeSignal& cancel_;
    std::chrono::milliseconds timeout_;
};

IoStatus Connect(const SocketAddress& to, const IoWaiter& waiter, OwnedFd& out);
IoStatus SendAll(const OwnedFd& socket, std::string_view bytes, const IoWaiter& waiter);
// Sends `size` bytes of an open file from its start; Closed when the file ended early or the peer left.
IoStatus SendFile(const OwnedFd& socket, int fileFd, std::uint64_t size, const IoWaiter& waiter);

// A listening socket on the given local address with a port of the system's choosing.
IoStatus Listen(SocketAddress local, OwnedFd& out);
// Accepts one connection from `expectedPeer`'s host; connections from other hosts are refused.
IoStatus Accept(const OwnedFd& listener, const SocketAddress& expectedPeer, const IoWaiter& waiter,
                OwnedFd& out);

// Reads lines ended by LF (a CR before it is dropped) from a socket, keeping what follows a line.
class LineReader {
public:
    // Failed when a line grows past maxLength bytes.
    IoStatus ReadLine(const OwnedFd& socket, const IoWaiter& waiter, std::size_t maxLength,
                      std::string& line);

private:
    std::string buffer_;
};

} // namespace vx::wininet
