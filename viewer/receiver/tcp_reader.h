#pragma once

// The TCP side of the receiver: the connection to the image server and the thread that reads
// 1292-byte packets from it.

#include "platform/gdi/critical_section.h"
#include "platform/posix/owned_fd.h"
#include "viewer/receiver/viewer_messages.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <thread>

namespace viewer {

// A connect that has not completed by then counts as failed.
constexpr std::chrono::seconds kConnectTimeout{21};

// Where the reader hands what it reads and how its connection ended, from its own thread (and
// from Connect's).
class TcpSink {
public:
    virtual void PostState(ReceiverState code) = 0;
    virtual void ReassemblePacket(const std::uint8_t* packet, std::uint8_t transport) = 0;
    // After a failure (not a closing by the main thread) `failed` holds.
    virtual void ReaderEnded(bool failed) = 0;

protected:
    ~TcpSink() = default;
};

class TcpReader {
public:
    explicit TcpReader(TcpSink& sink) : sink_(sink) {}
    ~TcpReader();

    // `address` and `port` in network order.
    void Configure(std::uint32_t address, std::uint16_t port);

    // Connects a new socket (posting state 2 to the sink when none can be made). Gives up after
    // kConnectTimeout, or at once when `stopFd` becomes readable. A socket whose connect failed is
    // closed.
    bool Connect(int stopFd);
    // Starts the reader thread on the connected socket.
    void StartReader();
    // Ends the connection: shuts it down, which wakes the reader quietly, and forgets the socket.
    // The descriptor itself is closed by WaitForReader, once nobody can be using it.
    void CloseConnection();
    // Waits for the reader thread, without time limit, then closes the descriptor.
    void WaitForReader();

    // Whether a connect on the socket has succeeded; read by the overlay on the UI thread.
    bool Connected() const { return connected_.load(); }
    // The server's address, network order.
    std::uint32_t ServerAddress() const { return server_.sin_addr.s_addr; }
    // The local address of the last connection, network order: the interface that reaches the server.
    std::uint32_t LocalAddress() const { return localAddress_; }

private:
    void ReadPackets(int socket);

    TcpSink& sink_;
    sockaddr_in server_{};
    std::uint32_t localAddress_ = 0;
    gdi::CriticalSection tcpLock_; // guards socket_, retiredSocket_ and the changes of connected_
    vx::posix::OwnedFd socket_;
    vx::posix::OwnedFd retiredSocket_;
    std::atomic<bool> connected_{false};
    std::thread thread_;
};

} // namespace viewer
