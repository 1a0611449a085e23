#pragma once

#include "platform/posix/owned_fd.h"

#include <cstddef>
#include <netinet/in.h>

namespace vxtest {

// 127.0.0.1 at `port` (0: a port of the system's choice when bound).
sockaddr_in LoopbackAddress(int port);

// A TCP socket listening on 127.0.0.1 on a port of the system's choice, which goes to `port`;
// throws when it cannot.
vx::posix::OwnedFd ListenOnLoopback(int& port);

// Sends one datagram to `group`:`port` from `source` (port of the system's choice), by loopback
// whether or not the group has a route. False when it could not be sent whole.
bool SendToGroup(const void* bytes, std::size_t size, const char* group, int port,
                 const char* source = "127.0.0.1");

// A listener on 127.0.0.1 whose accept queue is full and never drained: a connect to it hangs,
// waiting for its retransmitted requests, as to a device that does not answer.
class HungListener {
public:
    // `port` 0: one of the system's choice.
    explicit HungListener(int port = 0);
    HungListener(const HungListener&) = delete;
    HungListener& operator=(const HungListener&) = delete;

    int Port() const { return port_; }

private:
    int port_; // before the listener, which binds it
    vx::posix::OwnedFd listener_;
    vx::posix::OwnedFd filler_;
};

} // namespace vxtest
