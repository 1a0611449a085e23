/*
 * Gives blocking-style socket steps on non-blocking sockets. Each call tries the system call first
 * and, on EAGAIN, waits through IoWaiter, which polls the socket together with the cancel signal's
 * descriptor. Connect, Accept and each ReadLine call fix one deadline for the whole step. SendAll
 * takes a fresh deadline for every wait, so a slow but moving transfer does not time out. EPIPE
 * and ECONNRESET map to Closed and other errors to Failed.
 */
#include "platform/wininet/socket_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vx::wininet {

namespace {

bool WouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

IoStatus ErrorStatus(int error) {
    return error == EPIPE || error == ECONNRESET ? IoStatus::Closed : IoStatus::Failed;
}

} // namespace

const char* IoStatusName(IoStatus status) {
    switch (status) {
    case IoStatus::Ok:
        return "ok";
    case IoStatus::TimedOut:
        return "timed out";
    case IoStatus::Cancelled:
        return "handle closed";
    case IoStatus::Closed:
        return "connection closed by the server";
    case IoStatus::Failed:
        return "socket error";
    }
    return "?";
}

IoStatus IoWaiter::WaitUntil(int fd, short events, Clock::time_point deadline) const {
    while (true) {
        if (cancel_.Raised())
            return IoStatus::Cancelled;
        // Rounded up, so 0.3 ms left polls for 1 ms instead of spinning at 0; once nothing is left
        // the wait reports TimedOut.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return IoStatus::TimedOut;
        pollfd fds[2] = {{fd, events, 0}, {cancel_.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR)
            return IoStatus::Failed;
        // The cancel descriptor is checked before the socket, so a cancel wins when both are
        // ready; any socket event, including an error or hang-up, returns Ok so the retried call
        // sees it.
        if (fds[1].revents != 0)
            return IoStatus::Cancelled;
        if (fds[0].revents != 0)
            return IoStatus::Ok;
    }
}

IoStatus Connect(const SocketAddress& to, const IoWaiter& waiter, OwnedFd& out) {
    OwnedFd socket(::socket(to.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return IoStatus::Failed;
    if (::connect(socket.Get(), to.Get(), to.length) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect.
        if (errno != EINPROGRESS)
            return IoStatus::Failed;
        if (const IoStatus status = waiter.WaitUntil(socket.Get(), POLLOUT, waiter.Deadline());
            status != IoStatus::Ok)
            return status;
        int error = 0;
        socklen_t length = sizeof error;
        // POLLOUT only says that the connect has finished; SO_ERROR says whether it succeeded.
        if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return IoStatus::Failed;
    }
    // Commands and replies are short writes answered at once; Nagle's wait for the peer's delayed
    // ACK would add tens of milliseconds to every exchange.
    const int noDelay = 1;
    ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    out = std::move(socket);
    return IoStatus::Ok;
}

IoStatus SendAll(const OwnedFd& socket, std::string_view bytes, const IoWaiter& waiter) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a peer that has gone into EPIPE rather than SIGPIPE.
        const ssize_t sent = ::send(socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (!WouldBlock(errno))
            return ErrorStatus(errno);
        if (const IoStatus status = waiter.Wait(socket.Get(), POLLOUT); status != IoStatus::Ok)
            return status;
    }
    // A cancel raised while every send went through without waiting is still reported as
    // Cancelled.
    return waiter.Cancelled() ? IoStatus::Cancelled : IoStatus::Ok;
}

IoStatus SendFile(const OwnedFd& socket, int fileFd, std::uint64_t size, const IoWaiter& waiter) {
    // Plain reads and sends measured faster than sendfile on loopback, and send can refuse SIGPIPE.
    constexpr std::uint64_t kChunk = 256 * 1024;
    // The buffer is sized for at most one chunk, so a 10-byte file gets a 10-byte buffer and an
    // empty file skips the loop with Ok.
    std::vector<char> chunk(static_cast<std::size_t>(std::min(size, kChunk)));
    std::uint64_t done = 0;
    while (done < size) {
        // pread takes an explicit offset, so the file's own position neither matters nor moves; a
        // 600 KiB file goes out in chunks of 256, 256 and 88 KiB.
        const ssize_t got =
            ::pread(fileFd, chunk.data(), static_cast<std::size_t>(std::min(size - done, kChunk)),
                    static_cast<off_t>(done));
        // The file ended before `size` bytes were read.
        if (got == 0)
            return IoStatus::Closed;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return IoStatus::Failed;
        }
        if (const IoStatus status =
                SendAll(socket, std::string_view(chunk.data(), static_cast<std::size_t>(got)), waiter);
            status != IoStatus::Ok)
            return status;
        done += static_cast<std::uint64_t>(got);
    }
    return IoStatus::Ok;
}

IoStatus Listen(SocketAddress local, OwnedFd& out) {
    OwnedFd socket(::socket(local.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return IoStatus::Failed;
    local.SetPort(0);
    // A backlog of 1 is enough because only one data connection is expected.
    if (::bind(socket.Get(), local.Get(), local.length) != 0 || ::listen(socket.Get(), 1) != 0)
        return IoStatus::Failed;
    out = std::move(socket);
    return IoStatus::Ok;
}

IoStatus Accept(const OwnedFd& listener, const SocketAddress& expectedPeer, const IoWaiter& waiter,
                OwnedFd& out) {
    // One deadline covers the whole accept, including time spent on connections from other hosts.
    const IoWaiter::Clock::time_point deadline = waiter.Deadline();
    while (true) {
        SocketAddress peer;
        peer.length = sizeof peer.storage;
        OwnedFd accepted(::accept4(listener.Get(), peer.Get(), &peer.length, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (accepted) {
            // A connection from another host is dropped and the wait goes on.
            if (!peer.SameHost(expectedPeer))
                continue;
            out = std::move(accepted);
            return IoStatus::Ok;
        }
        // ECONNABORTED means a connection was reset before it was taken, so accept is tried again.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (!WouldBlock(errno))
            return IoStatus::Failed;
        if (const IoStatus status = waiter.WaitUntil(listener.Get(), POLLIN, deadline);
            status != IoStatus::Ok)
            return status;
    }
}

IoStatus LineReader::ReadLine(const OwnedFd& socket, const IoWaiter& waiter, std::size_t maxLength,
                              std::string& line) {
    const IoWaiter::Clock::time_point deadline = waiter.Deadline();
    // Holds where the last scan for LF stopped, so each pass looks only at newly received bytes.
    std::size_t searched = 0;
    while (true) {
        const std::size_t end = buffer_.find('\n', searched);
        if (end != std::string::npos) {
            // The length excludes a CR before the LF, so "220 ok\r\n" gives a 6-byte line.
            const std::size_t length = end > 0 && buffer_[end - 1] == '\r' ? end - 1 : end;
            if (length > maxLength)
                return IoStatus::Failed;
            line.assign(buffer_, 0, length);
            // Bytes after this line stay buffered for the next call.
            buffer_.erase(0, end + 1);
            return IoStatus::Ok;
        }
        // The +1 leaves room for a CR still waiting for its LF: with maxLength 10, 11 bytes
        // without a newline are kept and 12 fail.
        if (buffer_.size() > maxLength + 1)
            return IoStatus::Failed;
        searched = buffer_.size();
        char chunk[4096];
        const ssize_t received = ::recv(socket.Get(), chunk, sizeof chunk, 0);
        if (received > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(received));
            continue;
        }
        if (received == 0)
            return IoStatus::Closed;
        if (errno == EINTR)
            continue;
        if (!WouldBlock(errno))
            return ErrorStatus(errno);
        if (const IoStatus status = waiter.WaitUntil(socket.Get(), POLLIN, deadline); status != IoStatus::Ok)
            return status;
    }
}

} // namespace vx::wininet
