/*
 * Serves one HTML page over HTTP on loopback from a background thread, which the constructor
 * starts and the destructor stops by setting stopping_ and joining. Serve handles one connection
 * at a time. It reads up to the end of the headers, answers 200 with the page only for "GET
 * /page.html ", and answers 404 otherwise.
 */
#include "host/tests/page_server.h"

#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>

namespace hosttest {

PageServer::PageServer(std::string page) : page_(std::move(page)) {
    // The listener exists before the thread starts, so Serve never polls an unset descriptor.
    listener_ = vxtest::ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

PageServer::~PageServer() {
    // Serve looks at the flag at least every 50 ms, so the join waits about that long plus any
    // connection being handled.
    stopping_ = true;
    thread_.join();
}

void PageServer::Serve() {
    while (!stopping_) {
        pollfd ready{listener_.Get(), POLLIN, 0};
        // A poll time-out or error just loops back to check stopping_ again.
        if (::poll(&ready, 1, 50) <= 0)
            continue;
        const vx::posix::OwnedFd client(::accept(listener_.Get(), nullptr, nullptr));
        if (!client)
            continue;
        std::string request;
        char buffer[1024];
        // Reading stops at the blank line ending the headers, when the peer closes or fails, or at
        // 64 KiB; any request body is ignored.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            const ssize_t got = ::recv(client.Get(), buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        // The trailing space demands the exact path, so "/page.html?x" gets the 404.
        const bool found = request.starts_with("GET /page.html ");
        const std::string body = found ? page_ : "not here";
        const std::string reply =
            std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
            "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        ::send(client.Get(), reply.data(), reply.size(), MSG_NOSIGNAL);
    }
}

} // namespace hosttest
