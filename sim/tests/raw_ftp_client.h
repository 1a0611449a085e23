#pragma once

#include "platform/posix/owned_fd.h"

#include <string>

namespace vxsimtest {

// A plain FTP control connection for tests: one command line out, one whole reply back.
class RawFtpClient {
public:
    RawFtpClient() = default;
    RawFtpClient(const RawFtpClient&) = delete;
    RawFtpClient& operator=(const RawFtpClient&) = delete;

    // Connects to 127.0.0.1:port and returns the greeting, "" when refused or closed.
    std::string Connect(int port);
    // Sends one line (CR LF added) and returns the reply, multi-line replies whole;
    // "" when none comes within `timeoutMs` or the connection closed.
    std::string Command(const std::string& line, int timeoutMs = 5000);
    std::string ReadReply(int timeoutMs = 5000);
    // USER anonymous, PASS, and the three words that open the update command mode.
    void LogInAndUnlock();
    // Stores `bytes` as `name` over a PASV data connection (or PORT when `active`); the final reply.
    std::string Store(const std::string& name, const std::string& bytes, bool active = false);
    // True when the device closes the connection within `timeoutMs`.
    bool ClosedByPeer(int timeoutMs);
    void Close();

private:
    bool ReadLine(std::string* line, int timeoutMs);

    vx::posix::OwnedFd fd_;
    std::string buffer_;
};

// The three-digit code that begins a reply, 0 when there is none.
int ReplyCode(const std::string& reply);

} // namespace vxsimtest
