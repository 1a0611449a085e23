#pragma once

#include <string>

namespace vxtest {

// Moves the calling process into a network namespace of its own with loopback up and
// 224.0.0.0/4 routed to loopback, so nothing a test sends can leave the machine.
// Returns an empty string on success, otherwise why it could not.
std::string EnterOwnNetworkNamespace();

} // namespace vxtest

// Use at the top of a test that sends anything: in CI a missing namespace fails the test,
// elsewhere it is skipped with the reason.
#define VX_REQUIRE_OWN_NETWORK_NAMESPACE()                                                                   \
    do {                                                                                                     \
        const std::string vx_netns_error = ::vxtest::EnterOwnNetworkNamespace();                             \
        if (!vx_netns_error.empty()) {                                                                       \
            if (::vxtest::RunningInCi())                                                                     \
                FAIL() << "no network namespace: " << vx_netns_error;                                        \
            else                                                                                             \
                GTEST_SKIP() << "no network namespace: " << vx_netns_error;                                  \
        }                                                                                                    \
    } while (0)

namespace vxtest {
bool RunningInCi();

// Takes the namespace's route for 224.0.0.0/4 away while it lives, as on a PC without a multicast
// route or default gateway.
class WithoutMulticastRoute {
public:
    WithoutMulticastRoute();
    ~WithoutMulticastRoute();
    WithoutMulticastRoute(const WithoutMulticastRoute&) = delete;
    WithoutMulticastRoute& operator=(const WithoutMulticastRoute&) = delete;
    bool Removed() const { return removed_; }

private:
    bool removed_ = false;
};
} // namespace vxtest
