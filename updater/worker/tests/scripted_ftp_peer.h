#pragma once

#include "platform/posix/owned_fd.h"
#include "platform/posix/wake_signal.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace workertest {

// A control-connection FTP peer on 127.0.0.1 that answers each command line as the test scripts
// it and records every line it received. Logins are answered 331/230 unless the script says
// otherwise; a script answer of nullopt sends nothing (a device that never answers), and
// kHangUp closes the connection.
class ScriptedFtpPeer {
public:
    using Script = std::function<std::optional<std::string>(const std::string& line)>;
    static inline const std::string kHangUp = "<hang up>";

    explicit ScriptedFtpPeer(Script script);
    ~ScriptedFtpPeer();

    int Port() const { return port_; }
    std::vector<std::string> Transcript() const;

private:
    void Serve();
    void ServeClient(int client);

    Script script_;
    vx::posix::OwnedFd listener_;
    int port_ = 0;
    vx::posix::WakeSignal stop_;
    mutable std::mutex mutex_;
    std::vector<std::string> transcript_;
    std::thread thread_;
};

} // namespace workertest
