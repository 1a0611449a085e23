/*
 * A minimal FTP client over a plain loopback socket. Command sends one CRLF-terminated line and
 * ReadReply collects the reply, which may span several lines. ReadLine fills buffer_ with recv and
 * keeps any bytes past the current line for the next reply. Connect must come before any other
 * call, and Close clears buffer_ together with the socket so no bytes carry into a new connection.
 * Store sets up the data channel with PORT or PASV, sends STOR, and after the 150 reply sends the
 * bytes and closes the data socket before reading the final reply.
 */
#include "sim/tests/raw_ftp_client.h"

#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace vxsimtest {

namespace {

using vxtest::LoopbackAddress;

// Also true on hangup or error, which the following recv then reports as 0 or -1.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

void SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE to
        // the test process. On any error the rest of the bytes are dropped silently.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace

// Returns 0 for anything that does not start with three digits, such as the empty string a timeout
// leaves. "221 Bye" gives 221.
int ReplyCode(const std::string& reply) {
    if (reply.size() < 3 || !std::isdigit(reply[0]) || !std::isdigit(reply[1]) || !std::isdigit(reply[2]))
        return 0;
    return std::stoi(reply.substr(0, 3));
}

void RawFtpClient::Close() {
    fd_.Reset();
    buffer_.clear();
}

// Returns an empty string if the connect fails, otherwise the server's greeting.
std::string RawFtpClient::Connect(int port) {
    Close();
    fd_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return "";
    }
    return ReadReply();
}

// Serves a line already in the buffer without waiting. Otherwise it waits, bounded overall by
// timeoutMs. It returns false on timeout, end of stream or error, and any partial line stays in
// buffer_.
bool RawFtpClient::ReadLine(std::string* line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        const size_t end = buffer_.find("\r\n");
        if (end != std::string::npos) {
            *line = buffer_.substr(0, end + 2);
            buffer_.erase(0, end + 2);
            return true;
        }
        // The remaining time is worked out again on every pass: with a 2000 ms timeout and 1500 ms
        // gone, only 500 ms are left.
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        if (!fd_ || left <= 0 || !WaitReadable(fd_.Get(), left))
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd_.Get(), chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

// The first line's three digits fix the code. A greeting of "220-a" then "220 b" continues after
// the first line and ends at the second. Any line that does not start with the code and a dash
// ends the reply. On timeout it returns whatever was collected, which may be empty.
std::string RawFtpClient::ReadReply(int timeoutMs) {
    std::string reply;
    std::string line;
    while (ReadLine(&line, timeoutMs)) {
        reply += line;
        // A reply ends with a line of its code and a blank; "123-" lines continue it.
        const std::string first = reply.substr(0, 3);
        if (line.size() < 4 || line.compare(0, 3, first) != 0 || line[3] != '-')
            return reply;
    }
    return reply;
}

// The send result is not checked; a failed send shows up as an empty or missing reply.
std::string RawFtpClient::Command(const std::string& line, int timeoutMs) {
    SendAll(fd_.Get(), line + "\r\n");
    return ReadReply(timeoutMs);
}

// Logs in and sends the three EXCM words in order. The second is expected to get 500, and the
// third's reply is not checked.
void RawFtpClient::LogInAndUnlock() {
    EXPECT_EQ(ReplyCode(Command("USER anonymous")), 331);
    EXPECT_EQ(ReplyCode(Command("PASS wuzo")), 230);
    EXPECT_EQ(ReplyCode(Command("EXCM g_lqlxj")), 200);
    EXPECT_EQ(ReplyCode(Command("EXCM c_tarvo")), 500);
    Command("EXCM f_QIGSX");
}

std::string RawFtpClient::Store(const std::string& name, const std::string& bytes, bool active) {
    vx::posix::OwnedFd data;
    vx::posix::OwnedFd listener;
    if (active) {
        int port = 0;
        listener = vxtest::ListenOnLoopback(port);
        // Splits the listening port into high and low bytes: 40000 gives 156,64, and 156 × 256 +
        // 64 = 40000.
        const std::string reply =
            Command("PORT 127,0,0,1," + std::to_string(port >> 8) + "," + std::to_string(port & 255));
        if (ReplyCode(reply) != 200)
            return reply;
    } else {
        const std::string reply = Command("PASV");
        const size_t open = reply.find('(');
        if (ReplyCode(reply) != 227 || open == std::string::npos)
            return reply;
        int h1, h2, h3, h4, p1, p2;
        // The address in the PASV reply is parsed but not used; the client always connects to
        // loopback at p1 × 256 + p2.
        std::sscanf(reply.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1, &p2);
        data.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in address = LoopbackAddress(p1 * 256 + p2);
        ::connect(data.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    // In passive mode the data connection already exists. In active mode the server connects only
    // after STOR, which is why the accept comes after the 150 reply.
    const std::string preliminary = Command("STOR " + name);
    if (ReplyCode(preliminary) != 150)
        return preliminary;
    if (active) {
        if (WaitReadable(listener.Get(), 5000))
            data.Reset(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        // The listener takes only one connection and is closed right after it.
        listener.Reset();
    }
    SendAll(data.Get(), bytes);
    // Closing the data socket marks the end of the upload, so it must happen before waiting for
    // the final reply.
    data.Reset();
    return ReadReply();
}

// True once recv reports end of stream or an error. Data that arrives in the meantime is appended
// to buffer_ for later reads. False if there is no socket or the deadline passes.
bool RawFtpClient::ClosedByPeer(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ && std::chrono::steady_clock::now() < deadline) {
        if (!WaitReadable(fd_.Get(), 50))
            continue;
        char chunk[4096];
        const ssize_t n = ::recv(fd_.Get(), chunk, sizeof chunk, 0);
        if (n <= 0)
            return true;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
    return false;
}

} // namespace vxsimtest
