#include "tests/support/netns.h"

#include "platform/posix/owned_fd.h"
#include "tests/support/child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vxtest {

bool RunningInCi() {
    const char* ci = std::getenv("CI");
    // Only the exact value "true" counts; an unset variable or any other value means not CI.
    return ci != nullptr && std::string(ci) == "true";
}

namespace {

std::vector<std::string> MulticastRoute(const char* verb) {
    return {"ip", "route", verb, "224.0.0.0/4", "dev", "lo"};
}

std::string BringLoopbackUp() {
    const vx::posix::OwnedFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return std::string("socket: ") + std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string error;
    // Reads the current flags first so that OR-ing in IFF_UP and IFF_RUNNING keeps the others; a
    // fresh namespace's loopback starts down.
    if (::ioctl(fd.Get(), SIOCGIFFLAGS, &request) < 0) {
        error = std::string("SIOCGIFFLAGS: ") + std::strerror(errno);
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        if (::ioctl(fd.Get(), SIOCSIFFLAGS, &request) < 0)
            error = std::string("SIOCSIFFLAGS: ") + std::strerror(errno);
    }
    return error;
}

} // namespace

std::string EnterOwnNetworkNamespace() {
    // The result is static, so the namespace is entered at most once per process, and every later
    // call returns the first outcome, a failure included.
    static std::string result = [] {
        if (::unshare(CLONE_NEWNET) != 0)
            return std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
        if (std::string error = BringLoopbackUp(); !error.empty())
            return error;
        const int status = RunAndWait(MulticastRoute("add"));
        if (status != 0)
            return "ip route add 224.0.0.0/4 dev lo ended with " + std::to_string(status);
        return std::string();
    }();
    return result;
}

// removed_ records whether the delete succeeded, so the destructor adds the route back only when
// this object took it away.
WithoutMulticastRoute::WithoutMulticastRoute() : removed_(RunAndWait(MulticastRoute("del")) == 0) {}

WithoutMulticastRoute::~WithoutMulticastRoute() {
    if (removed_)
        RunAndWait(MulticastRoute("add"));
}

} // namespace vxtest
