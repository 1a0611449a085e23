/*
 * Opens a TCP connection to the image server and runs a reader thread. The connect is bounded by
 * kConnectTimeout and by the stop descriptor. The reader gathers 1292-byte packets and hands each
 * to the sink with transport 1. socket_ is guarded by tcpLock_. CloseConnection shuts the socket
 * down and parks it in retiredSocket_, and WaitForReader joins the thread before closing it, so
 * the reader's descriptor number stays valid while the thread runs. The calls go Connect,
 * StartReader, then CloseConnection and WaitForReader.
 */
#include "viewer/receiver/tcp_reader.h"

#include "viewer/receiver/packet.h"
#include "viewer/receiver/stream_receiver.h"
#include "viewer/receiver/viewer_messages.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>

namespace viewer {
namespace {

// Waits for a non-blocking connect on `socket` to end. True when it succeeded.
bool CompleteConnect(int socket, int stopFd) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so retries after EINTR do not extend it.
    const Clock::time_point deadline = Clock::now() + kConnectTimeout;
    for (;;) {
        // Rounded up, so 0.4 ms left becomes a 1 ms poll rather than a zero-time one.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd waits[2] = {{socket, POLLOUT, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(waits, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // A time-out, a poll error or a readable stop descriptor all count as failure.
        if (ready <= 0 || waits[1].revents != 0)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the outcome of the non-blocking connect.
        return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

} // namespace

TcpReader::~TcpReader() {
    CloseConnection();
    WaitForReader();
}

void TcpReader::Configure(std::uint32_t address, std::uint16_t port) {
    server_ = sockaddr_in{};
    server_.sin_family = AF_INET;
    server_.sin_port = port;
    server_.sin_addr.s_addr = address;
    connected_ = false;
}

bool TcpReader::Connect(int stopFd) {
    // OwnedFd closes the socket on every early return.
    vx::posix::OwnedFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) {
        sink_.PostState(kTcpSocketError);
        return false;
    }
    // The connect either succeeds at once or is in progress; any other error fails.
    const bool connected =
        ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&server_), sizeof server_) == 0 ||
        (errno == EINPROGRESS && CompleteConnect(socket.Get(), stopFd));
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // The reader blocks in recv; only the connect is bounded.
    if (!connected || ::fcntl(socket.Get(), F_SETFL, ::fcntl(socket.Get(), F_GETFL) & ~O_NONBLOCK) != 0 ||
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return false;
    localAddress_ = local.sin_addr.s_addr;
    std::lock_guard guard(tcpLock_);
    // The socket is published under the lock that CloseConnection and the reader's end check use.
    socket_ = std::move(socket);
    connected_ = true;
    return true;
}

void TcpReader::StartReader() {
    int socket = -1;
    {
        std::lock_guard guard(tcpLock_);
        socket = socket_.Get();
    }
    // The reader gets the number by value; retiredSocket_ keeps it open until the join.
    thread_ = std::thread(&TcpReader::ReadPackets, this, socket);
}

void TcpReader::CloseConnection() {
    std::lock_guard guard(tcpLock_);
    if (!socket_)
        return;
    // Shutting the socket down wakes a recv that is blocked on it.
    if (connected_)
        ::shutdown(socket_.Get(), SHUT_RDWR);
    // The socket is not closed here, because the reader may still be in recv on this number.
    retiredSocket_ = std::move(socket_);
    connected_ = false;
}

void TcpReader::WaitForReader() {
    // The join has no time limit and relies on the shutdown or the connection's own end to wake
    // recv.
    if (thread_.joinable())
        thread_.join();
    std::lock_guard guard(tcpLock_);
    retiredSocket_.Reset();
}

void TcpReader::ReadPackets(int socket) {
    std::uint8_t packet[kPacketSize];
    std::size_t got = 0;
    for (;;) {
        // recv may return part of a packet: 1000 bytes and then 292 make one packet.
        const ssize_t n = ::recv(socket, packet + got, kPacketSize - got, 0);
        // Zero means the peer closed and a negative value means an error or a shutdown; a partial
        // packet is dropped.
        if (n < 1)
            break;
        got += static_cast<std::size_t>(n);
        if (got == kPacketSize) {
            sink_.ReassemblePacket(packet, 1);
            got = 0;
        }
    }
    {
        std::lock_guard guard(tcpLock_);
        // A null socket_ means CloseConnection ran first, so the end is not a failure.
        if (!socket_) {
            // The main thread ended the connection; it reports nothing.
            sink_.ReaderEnded(false);
            return;
        }
    }
    sink_.ReaderEnded(true);
}

} // namespace viewer
