#include "platform/wininet/connection_handles.h"

#include <algorithm>

namespace vx::wininet {

void FtpConnection::Close() {
    if (cancel_.Raised())
        return;
    // A call in progress is woken by the cancel signal instead; a QUIT would race its own reply read.
    const std::unique_lock lock(busy_, std::try_to_lock);
    if (lock.owns_lock())
        session_.SendQuit();
    cancel_.Raise();
}

bool InternetSession::Adopt(const std::shared_ptr<FtpConnection>& connection) {
    std::lock_guard lock(mutex_);
    if (closed_)
        return false;
    std::erase_if(connections_, [](const std::weak_ptr<FtpConnection>& each) { return each.expired(); });
    connections_.push_back(connection);
    return true;
}

void InternetSession::Close() {
    std::vector<std::weak_ptr<FtpConnection>> connections;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        connections.swap(connections_);
    }
    for (const std::weak_ptr<FtpConnection>& each : connections)
        if (const std::shared_ptr<FtpConnection> connection = each.lock())
            connection->Close();
}

} // namespace vx::wininet
