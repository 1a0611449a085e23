#pragma once

// A one-page HTTP server on 127.0.0.1 for tests: GET /page.html gets the page, anything else 404.

#include "platform/posix/owned_fd.h"

#include <atomic>
#include <string>
#include <thread>

namespace hosttest {

class PageServer {
public:
    explicit PageServer(std::string page);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int Port() const { return port_; }

private:
    void Serve();

    std::string page_;
    vx::posix::OwnedFd listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace hosttest
