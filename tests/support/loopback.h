#pragma once

#include <netinet/in.h>

namespace vxtest {

// 127.0.0.1 at `port` (0: a port of the system's choice when bound).
sockaddr_in LoopbackAddress(int port);

// A TCP socket listening on 127.0.0.1 on a port of the system's choice, which goes to `port`;
// throws when it cannot.
int ListenOnLoopback(int& port);

} // namespace vxtest
