/*
 * Starts a dbus-daemon on a socket in a scratch directory, points DBUS_SYSTEM_BUS_ADDRESS at it,
 * and runs fake_firewalld on it on request. Each step polls until its result is visible.
 */
#include "platform/firewall/tests/private_bus.h"

#include "platform/firewall/firewalld_profile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace fwtest {

namespace {

template <typename Ready> bool WaitFor(Ready ready) {
    // Polls every 10 ms for up to 10 s, then checks once more, so a state reached during the last
    // sleep still counts.
    for (int waited = 0; waited < 10'000; waited += 10) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
}

} // namespace

PrivateSystemBus::PrivateSystemBus() {
    const std::filesystem::path socket = scratch_ / "bus";
    const std::string address = "unix:path=" + socket.string();
    daemon_ = std::make_unique<vxtest::ChildProcess>(std::vector<std::string>{
        "dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
    // The socket file appearing shows that the daemon listens.
    if (!WaitFor([&] { return std::filesystem::exists(socket); })) {
        error_ = "dbus-daemon did not start";
        return;
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    if (!QDBusConnection::systemBus().isConnected())
        error_ = "cannot connect to the private bus";
}

bool PrivateSystemBus::StartFirewalld(const std::vector<std::string>& arguments) {
    StopFirewalld();
    std::vector<std::string> argv{vxtest::BuiltProgram("fake_firewalld")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    firewalld_ = std::make_unique<vxtest::ChildProcess>(argv);
    return WaitFor([] { return firewall::FirewalldProfile::Running(); });
}

void PrivateSystemBus::StopFirewalld() {
    if (!firewalld_)
        return;
    firewalld_.reset();
    // Waiting until the old instance has gone keeps a following StartFirewalld from taking it for
    // the new one.
    WaitFor([] { return !firewall::FirewalldProfile::Running(); });
}

} // namespace fwtest
