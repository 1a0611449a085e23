/*
 * Reads and writes the port and host of an address held in sockaddr_storage, picking the IPv6 or
 * IPv4 layout by family, and fetches a socket's local or peer address.
 */
#include "platform/wininet/socket_address.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace vx::wininet {

std::uint16_t SocketAddress::Port() const {
    // Any family other than AF_INET6 is read with the IPv4 layout.
    if (Family() == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
}

void SocketAddress::SetPort(std::uint16_t port) {
    if (Family() == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
}

std::string SocketAddress::Host() const {
    // Zeroed, so if inet_ntop writes nothing the result is an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (Family() == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr, text, sizeof text);
    else
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr, text, sizeof text);
    return text;
}

// Only the addresses are compared and ports are ignored, so a connection from any port of the
// server's host matches.
bool SocketAddress::SameHost(const SocketAddress& other) const {
    if (Family() != other.Family())
        return false;
    if (Family() == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(&other.storage)->sin6_addr,
                           sizeof(in6_addr)) == 0;
    return reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in*>(&other.storage)->sin_addr.s_addr;
}

namespace {

SocketAddress AddressOf(int fd, int (*query)(int, sockaddr*, socklen_t*)) {
    SocketAddress address;
    // The length goes in as capacity and comes back as the actual size; a failed query leaves 0 to
    // mark no address.
    address.length = sizeof address.storage;
    if (query(fd, address.Get(), &address.length) != 0)
        address.length = 0;
    return address;
}

} // namespace

SocketAddress SocketAddress::LocalOf(int fd) {
    return AddressOf(fd, ::getsockname);
}

SocketAddress SocketAddress::PeerOf(int fd) {
    return AddressOf(fd, ::getpeername);
}

} // namespace vx::wininet
