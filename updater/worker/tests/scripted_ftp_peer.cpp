/*
 * Plays the device side of an FTP control connection on loopback, from a background thread that
 * the constructor starts. Serve accepts one client at a time and handles it to the end before
 * accepting again. ServeClient splits the input on CRLF, records each line under the mutex, and
 * answers it from the script, with default login replies. Both poll loops also watch the stop
 * signal, which the destructor raises before joining.
 */
#include "updater/worker/tests/scripted_ftp_peer.h"

#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace workertest {

// The listener and port are set before the thread starts, because Serve reads the listener as soon
// as it runs.
ScriptedFtpPeer::ScriptedFtpPeer(Script script) : script_(std::move(script)) {
    listener_ = vxtest::ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

// The raise has to come first: both loops poll with no timeout, so without it join would wait
// forever.
ScriptedFtpPeer::~ScriptedFtpPeer() {
    stop_.Raise();
    thread_.join();
}

std::vector<std::string> ScriptedFtpPeer::Transcript() const {
    std::lock_guard lock(mutex_);
    return transcript_;
}

void ScriptedFtpPeer::Serve() {
    pollfd fds[2] = {{listener_.Get(), POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
    // The loop ends on a poll error or when the stop signal becomes readable; a failed accept is
    // skipped.
    while (::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN)) {
        const vx::posix::OwnedFd client(::accept(listener_.Get(), nullptr, nullptr));
        if (client)
            ServeClient(client.Get());
    }
}

void ScriptedFtpPeer::ServeClient(int client) {
    // MSG_NOSIGNAL turns a send to a closed client into an error instead of SIGPIPE, and a partial
    // send also counts as a failure.
    const auto send = [client](const std::string& reply) {
        const std::string bytes = reply + "\r\n";
        return ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    };
    send("220 scripted peer ready");
    std::string pending;
    pollfd fds[2] = {{client, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
    while (::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN)) {
        char buffer[512];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        pending.append(buffer, static_cast<std::size_t>(got));
        // One recv may hold several lines or only part of one, so any unterminated rest stays in
        // pending for the next read.
        for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            {
                std::lock_guard lock(mutex_);
                transcript_.push_back(line);
            }
            std::optional<std::string> reply = script_(line);
            // The defaults apply only when the script returns nullopt; for any other line nullopt
            // sends nothing.
            if (!reply && line.rfind("USER ", 0) == 0)
                reply = "331 password please";
            else if (!reply && line.rfind("PASS ", 0) == 0)
                reply = "230 logged in";
            else if (!reply && line == "QUIT")
                reply = "221 bye";
            // kHangUp is matched by its text, and returning closes this client because Serve's
            // OwnedFd owns the socket.
            if (reply == kHangUp)
                return;
            if (reply && !send(*reply))
                return;
        }
    }
}

} // namespace workertest
