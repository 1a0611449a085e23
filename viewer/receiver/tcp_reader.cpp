#include "viewer/receiver/tcp_reader.h"

#include "viewer/receiver/packet.h"
#include "viewer/receiver/stream_receiver.h"
#include "viewer/receiver/viewer_messages.h"

#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace viewer {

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

bool TcpReader::Connect() {
    std::lock_guard guard(tcpLock_);
    if (socket_ < 0)
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        if (owner != nullptr)
            owner->PostState(kTcpSocketError);
        connected_ = false;
        return false;
    }
    if (!connected_)
        connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&server_), sizeof server_) == 0;
    return connected_;
}

void TcpReader::StartReader() {
    int socket = -1;
    {
        std::lock_guard guard(tcpLock_);
        socket = socket_;
    }
    thread_ = std::thread(&TcpReader::ReadPackets, this, socket);
}

void TcpReader::CloseConnection() {
    std::lock_guard guard(tcpLock_);
    if (socket_ < 0)
        return;
    if (connected_)
        ::shutdown(socket_, SHUT_RDWR);
    retiredSocket_ = socket_;
    socket_ = -1;
    connected_ = false;
}

void TcpReader::WaitForReader() {
    if (thread_.joinable())
        thread_.join();
    std::lock_guard guard(tcpLock_);
    if (retiredSocket_ >= 0)
        ::close(retiredSocket_);
    retiredSocket_ = -1;
}

void TcpReader::ReadPackets(int socket) {
    std::uint8_t packet[kPacketSize];
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::recv(socket, packet + got, kPacketSize - got, 0);
        if (n < 1)
            break;
        got += static_cast<std::size_t>(n);
        if (got == kPacketSize) {
            owner->ReassemblePacket(packet, 1);
            got = 0;
        }
    }
    {
        std::lock_guard guard(tcpLock_);
        if (socket_ < 0) {
            // The main thread ended the connection; it reports nothing.
            owner->ReaderEnded(false);
            return;
        }
    }
    owner->ReaderEnded(true);
}

} // namespace viewer
