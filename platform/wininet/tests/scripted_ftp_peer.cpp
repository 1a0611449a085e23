/*
 * Runs the scripted peer on its own thread. The constructor listens on a loopback port and starts
 * Serve, which accepts one control connection and walks the script: unprompted steps run at once,
 * and otherwise each line read runs the next step. Lines and received data are stored under
 * mutex_, changed_ wakes WaitForLines and Transcript, and ended_ marks that the serving loop has
 * finished. The destructor shuts the sockets down so that a blocked accept or recv returns and the
 * thread can be joined.
 */
#include "platform/wininet/tests/scripted_ftp_peer.h"

#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace vx::wininet::testing {

namespace {

using vxtest::ListenOnLoopback;
using vxtest::LoopbackAddress;

} // namespace

ScriptedFtpPeer::ScriptedFtpPeer(std::vector<Step> script) : script_(std::move(script)) {
    // ListenOnLoopback writes the chosen port into port_, which Port() reports.
    listener_ = ListenOnLoopback(port_);
    // The thread starts only after the listener exists, so a client may connect as soon as the
    // constructor returns.
    thread_ = std::thread([this] { Serve(); });
}

ScriptedFtpPeer::~ScriptedFtpPeer() {
    // Wakes a blocked accept or read; the serving thread then ends.
    ::shutdown(listener_.Get(), SHUT_RDWR);
    {
        // control_ is set and cleared by the serving thread, so it is read here under the same
        // lock.
        std::lock_guard lock(mutex_);
        if (control_)
            ::shutdown(control_.Get(), SHUT_RDWR);
    }
    thread_.join();
}

std::vector<std::string> ScriptedFtpPeer::WaitForLines(std::size_t count) {
    std::unique_lock lock(mutex_);
    // This also returns on ended_, so a test does not wait forever when the connection ends before
    // `count` lines arrive.
    changed_.wait(lock, [&] { return ended_ || lines_.size() >= count; });
    return lines_;
}

std::vector<std::string> ScriptedFtpPeer::Transcript() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_; });
    return lines_;
}

std::string ScriptedFtpPeer::Received() {
    std::lock_guard lock(mutex_);
    return received_;
}

void ScriptedFtpPeer::Serve() {
    const int accepted = ::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC);
    {
        std::lock_guard lock(mutex_);
        control_.Reset(accepted);
    }
    std::size_t next = 0;
    std::string line;
    // HangUp clears control_, which ends the loop without another read.
    while (control_) {
        // Unprompted steps, such as a greeting or a final transfer reply, run before the next
        // read, with an empty line.
        if (next < script_.size() && script_[next].unprompted) {
            RunStep(script_[next++], std::string());
            continue;
        }
        if (!ReadLine(line))
            break;
        {
            std::lock_guard lock(mutex_);
            // The line is recorded and waiters are woken before its step runs, so a waiter sees
            // the command before the reply goes out.
            lines_.push_back(line);
        }
        changed_.notify_all();
        // Past the end of the script, lines are still recorded but get no answer.
        if (next < script_.size())
            RunStep(script_[next++], line);
    }
    std::lock_guard lock(mutex_);
    // ended_ is set under the lock, so Transcript sees it together with every line recorded before
    // it.
    ended_ = true;
    changed_.notify_all();
}

void ScriptedFtpPeer::RunStep(const Step& step, const std::string& line) {
    std::string reply = step.reply;
    switch (step.data) {
    case DataAction::None:
        break;
    case DataAction::Listen: {
        int port = 0;
        dataListener_ = ListenOnLoopback(port);
        // 6 is the length of "{port}" and of "{pasv}". For the PASV form, port 40000 becomes
        // 156,64.
        if (const std::size_t at = reply.find("{port}"); at != std::string::npos)
            reply.replace(at, 6, std::to_string(port));
        if (const std::size_t at = reply.find("{pasv}"); at != std::string::npos)
            reply.replace(at, 6,
                          "127,0,0,1," + std::to_string(port / 256) + "," + std::to_string(port % 256));
        break;
    }
    case DataAction::ConnectToPort:
    case DataAction::ConnectToPortFromElsewhere: {
        unsigned h1, h2, h3, h4, p1, p2;
        // Only a PORT line with six numbers leads to a connection. The host numbers are ignored,
        // the peer always connects to loopback, and the port is p1 * 256 + p2.
        if (std::sscanf(line.c_str(), "PORT %u,%u,%u,%u,%u,%u", &h1, &h2, &h3, &h4, &p1, &p2) == 6) {
            const sockaddr_in address = LoopbackAddress(static_cast<int>(p1 * 256 + p2));
            data_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (step.data == DataAction::ConnectToPortFromElsewhere) {
                sockaddr_in source = LoopbackAddress(0);
                source.sin_addr.s_addr = htonl(0x7f000002);
                ::bind(data_.Get(), reinterpret_cast<const sockaddr*>(&source), sizeof source);
            }
            // A failed connect leaves no data connection, so a later Receive step reads nothing.
            if (::connect(data_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                data_.Reset();
        }
        break;
    }
    case DataAction::Receive:
        SendReply(reply);
        ReceiveData();
        // This returns so that the reply is not sent a second time below.
        return;
    case DataAction::DropData:
    case DataAction::HoldData:
        SendReply(reply);
        // In passive mode the client's data connection is accepted here. In active mode data_ is
        // already connected.
        if (!data_ && dataListener_)
            data_.Reset(::accept4(dataListener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (step.data == DataAction::DropData)
            data_.Reset();
        // DropData has already closed data_, while HoldData keeps it open and unread. Both close
        // the listener.
        dataListener_.Reset();
        return;
    case DataAction::HangUp: {
        // control_ is cleared under the lock because the destructor reads it from another thread.
        std::lock_guard lock(mutex_);
        control_.Reset();
        return;
    }
    }
    SendReply(reply);
}

void ScriptedFtpPeer::SendReply(const std::string& reply) {
    // An empty reply is never sent, so the client is left waiting.
    if (!reply.empty())
        ::send(control_.Get(), reply.data(), reply.size(), MSG_NOSIGNAL);
}

bool ScriptedFtpPeer::ReadLine(std::string& line) {
    while (true) {
        // Bytes after the first CR LF stay in buffer_ for the next call.
        const std::size_t end = buffer_.find("\r\n");
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            return true;
        }
        char chunk[1024];
        const ssize_t got = ::recv(control_.Get(), chunk, sizeof chunk, 0);
        // A closed connection (0) or an error ends the serving loop.
        if (got <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
}

void ScriptedFtpPeer::ReceiveData() {
    if (!data_ && dataListener_)
        data_.Reset(::accept4(dataListener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    char chunk[65536];
    ssize_t got = 0;
    // The loop reads until the client closes the data connection or the read fails, appending
    // under the lock so Received() can run at the same time.
    while (data_ && (got = ::recv(data_.Get(), chunk, sizeof chunk, 0)) > 0) {
        std::lock_guard lock(mutex_);
        received_.append(chunk, static_cast<std::size_t>(got));
    }
    data_.Reset();
    dataListener_.Reset();
}

} // namespace vx::wininet::testing
