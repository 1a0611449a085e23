#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <stdexcept>
#include <sys/socket.h>

namespace vxtest {

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

vx::posix::OwnedFd ListenOnLoopback(int& port) {
    vx::posix::OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (!fd || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), 4) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port = ntohs(address.sin_port);
    return fd;
}

bool SendToGroup(const void* bytes, std::size_t size, const char* group, int port, const char* source) {
    const vx::posix::OwnedFd sender(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in from = LoopbackAddress(0);
    from.sin_addr.s_addr = ::inet_addr(source);
    sockaddr_in to = LoopbackAddress(port);
    to.sin_addr.s_addr = ::inet_addr(group);
    const in_addr loopback{htonl(INADDR_LOOPBACK)};
    return sender && ::bind(sender.Get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
           ::setsockopt(sender.Get(), IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback) == 0 &&
           ::sendto(sender.Get(), bytes, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(size);
}

HungListener::HungListener(int port) : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address = LoopbackAddress(port);
    socklen_t length = sizeof address;
    const int on = 1;
    ::setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A backlog of 0 holds one connection: the filler's. Later requests are dropped unanswered.
    if (!listener_ || ::bind(listener_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.Get(), 0) != 0 ||
        ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    filler_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::connect(filler_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot fill the accept queue");
}

} // namespace vxtest
