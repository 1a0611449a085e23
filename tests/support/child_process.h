#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vxtest {

// Runs a program from an argument vector (searched on PATH, no shell) and returns its exit
// status, or -1 when it could not be started or ended by a signal.
int RunAndWait(const std::vector<std::string>& argv);

// A program started in the background, stopped (SIGTERM, then SIGKILL) when the object ends.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits for the program to end; its exit status, or -1 on a signal or time-out.
    int Wait(std::chrono::milliseconds timeout);
    void Stop();

private:
    pid_t pid_ = -1;
};

// Path of a program built by this project (bin/ of the build tree).
std::string BuiltProgram(const std::string& name);

// Waits until a TCP connection to 127.0.0.1:port succeeds.
bool WaitForTcpPort(int port, std::chrono::milliseconds timeout);

// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
int FreeTcpPort();

} // namespace vxtest
