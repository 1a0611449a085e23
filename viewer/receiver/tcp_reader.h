#pragma once

// The TCP side of the receiver: the connection to the image server and the thread that reads
// 1292-byte packets from it.

#include "platform/gdi/critical_section.h"

#include <atomic>
#include <cstdint>
#include <netinet/in.h>
#include <thread>

namespace viewer {

class StreamReceiver;

class TcpReader {
public:
    ~TcpReader();

    // `address` and `port` in network order.
    void Configure(std::uint32_t address, std::uint16_t port);

    // Creates the socket if there is none (posting state 2 to the owner when it cannot be made) and
    // connects it unless connected. Blocks until the system's connection time-out. A socket whose
    // connect failed stays open and is used again.
    bool Connect();
    // Starts the reader thread on the connected socket.
    void StartReader();
    // Ends the connection: shuts it down, which wakes the reader quietly, and forgets the socket.
    // The descriptor itself is closed by WaitForReader, once nobody can be using it.
    void CloseConnection();
    // Waits for the reader thread, without time limit, then closes the descriptor.
    void WaitForReader();

    // Whether a connect on the socket has succeeded; read by the overlay on the UI thread.
    bool connected() const { return connected_.load(); }

    StreamReceiver* owner = nullptr; // set at the start of every connection cycle

private:
    void ReadPackets(int socket);

    sockaddr_in server_{};
    gdi::CriticalSection tcpLock_; // guards socket_, retiredSocket_ and the changes of connected_
    int socket_ = -1;
    int retiredSocket_ = -1;
    std::atomic<bool> connected_{false};
    std::thread thread_;
};

} // namespace viewer
