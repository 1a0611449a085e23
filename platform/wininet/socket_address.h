#pragma once

#include <cstdint>
#include <string>
#include <sys/socket.h>

namespace vx::wininet {

// An IPv4 or IPv6 socket address, copied by value.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&storage); }
    int Family() const { return storage.ss_family; }
    std::uint16_t Port() const;
    void SetPort(std::uint16_t port);
    // The address as numbers ("127.0.0.1", "::1").
    std::string Host() const;
    bool SameHost(const SocketAddress& other) const;

    static SocketAddress LocalOf(int fd);
    static SocketAddress PeerOf(int fd);
};

} // namespace vx::wininet
