#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <stdexcept>
#include <sys/socket.h>

namespace vxtest {

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is cast to 16 bits and both fields are converted to network byte order.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

namespace {

// A TCP listener on 127.0.0.1:`port` (0: the system's choice, which goes to `port`); throws when
// it cannot.
vx::posix::OwnedFd Listen(int& port, int backlog) {
    vx::posix::OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(port);
    socklen_t length = sizeof address;
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // getsockname reads back the port the system assigned when 0 was requested.
    if (!fd || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), backlog) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

vx::posix::OwnedFd ListenOnLoopback(int& port) {
    // Always asks for a port chosen by the system.
    port = 0;
    return Listen(port, 4);
}

bool SendToGroup(const void* bytes, std::size_t size, const char* group, int port, const char* source) {
    const vx::posix::OwnedFd sender(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in from = LoopbackAddress(0);
    // The source is given as dotted text and becomes the datagram's sender address.
    from.sin_addr.s_addr = ::inet_addr(source);
    sockaddr_in to = LoopbackAddress(port);
    to.sin_addr.s_addr = ::inet_addr(group);
    // The datagram is sent through the loopback interface instead of the default multicast route.
    const in_addr loopback{htonl(INADDR_LOOPBACK)};
    // The chain stops at the first failing step. The result is true only when the whole datagram
    // was sent.
    return sender && ::bind(sender.Get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
           ::setsockopt(sender.Get(), IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback) == 0 &&
           ::sendto(sender.Get(), bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(size);
}

// A backlog of 0 holds one connection: the filler's. Later requests are dropped unanswered.
HungListener::HungListener(int port) : port_(port), listener_(Listen(port_, 0)) {
    // The filler connects to this same listener and is never accepted, so it keeps occupying the
    // queue.
    const sockaddr_in address = LoopbackAddress(port_);
    filler_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(filler_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot fill the accept queue");
}

} // namespace vxtest
