#pragma once

#include <cstdint>
#include <string>
#include <sys/socket.h>

namespace vx::wininet {

// An IPv4 or IPv6 socket address, copied by value.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    sockaddr* get() { return reinterpret_cast<sockaddr*>(&storage); }
    int family() const { return storage.ss_family; }
    std::uint16_t port() const;
    void setPort(std::uint16_t port);
    // The address as numbers ("127.0.0.1", "::1").
    std::string host() const;
    bool SameHost(const SocketAddress& other) const;

    static SocketAddress LocalOf(int fd);
    static SocketAddress PeerOf(int fd);
};

} // namespace vx::wininet
