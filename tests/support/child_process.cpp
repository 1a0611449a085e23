/*
 * Starts and reaps child processes for tests, and probes loopback TCP ports. Spawn launches an
 * argument vector with posix_spawnp and the current environment. RunAndWait blocks until that
 * program ends, while ChildProcess keeps the pid and reaps it in Wait or Stop. Once the child is
 * reaped, pid_ becomes -1, so further Wait, Stop or destruction does nothing. Exit statuses become
 * the program's exit code, or -1 for a signal, a start failure or a time-out.
 */
#include "tests/support/child_process.h"

#include "platform/posix/owned_fd.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <netinet/in.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vxtest {

namespace {

// The char pointers borrow from the caller's strings, which outlive the spawn call. The array ends
// in nullptr, as exec-style calls require.
pid_t Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH when args[0] contains no slash. Any non-zero return is a failure
    // to start.
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    return pid;
}

int ExitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int RunAndWait(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv);
    if (pid < 0)
        return -1;
    int status = 0;
    // waitpid is retried when a signal interrupts it, so an interrupted wait is not reported as an
    // exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ExitStatus(status);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) : pid_(Spawn(argv)) {
    if (pid_ < 0)
        throw std::runtime_error("cannot start " + argv.at(0));
}

ChildProcess::~ChildProcess() {
    Stop();
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // waitpid has no time-out of its own, so the loop polls with WNOHANG every 10 ms until the
    // deadline passes.
    while (true) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // pid_ is cleared so that Stop and the destructor never signal or wait on a reaped
            // pid, whose number the system may reuse.
            pid_ = -1;
            return ExitStatus(status);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ChildProcess::Stop() {
    if (pid_ < 0)
        return;
    ::kill(pid_, SIGTERM);
    // Wait returns -1 both when the child died by a signal and when time ran out. Only in the
    // time-out case is pid_ still set, and then SIGKILL follows with a blocking wait so no zombie
    // is left.
    if (Wait(std::chrono::seconds(5)) == -1 && pid_ >= 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

std::string BuiltProgram(const std::string& name) {
    const char* dir = std::getenv("VX_BIN_DIR");
    if (dir == nullptr)
        throw std::runtime_error("VX_BIN_DIR is not set");
    return std::string(dir) + "/" + name;
}

bool WaitForTcpPort(int port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const sockaddr_in address = LoopbackAddress(port);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each attempt uses a new socket, closed when the loop iteration ends, because a socket
        // whose connect failed is not reused.
        const vx::posix::OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Binding to port 0 lets the system pick a free port. The socket closes on return, so another
// process can take the port before the caller uses it.
int FreeTcpPort() {
    const vx::posix::OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace vxtest
