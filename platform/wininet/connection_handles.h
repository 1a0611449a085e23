#pragma once

#include "platform/wininet/ftp_session.h"
#include "platform/wininet/handle_table.h"
#include "platform/wininet/socket_io.h"
#include "platform/wininet/wininet.h"

#include <memory>
#include <mutex>
#include <vector>

namespace vx::wininet {

// What a connection handle stands for: one FTP session with the signal that cancels its waits.
class FtpConnection : public HandleObject {
public:
    explicit FtpConnection(const LayerOptions& options)
        : waiter_(cancel_, options.socketTimeout), session_(waiter_, options.passive) {}

    // Runs one call on the session. Calls from several threads take turns; a turn that comes after the
    // handle was closed fails without touching the network.
    template <class Call> FtpResult Run(Call call) {
        std::lock_guard lock(busy_);
        if (cancel_.Raised())
            return {};
        return call(session_);
    }

    bool Closed() const { return cancel_.Raised(); }
    void Close() override;

private:
    posix::WakeSignal cancel_;
    IoWaiter waiter_;
    std::mutex busy_;
    FtpSession session_;
};

// What an internet handle stands for: the connections opened through it, closed with it.
class InternetSession : public HandleObject {
public:
    // False when this session is closed already.
    bool Adopt(const std::shared_ptr<FtpConnection>& connection);
    void Close() override;

private:
    std::mutex mutex_;
    bool closed_ = false;
    std::vector<std::weak_ptr<FtpConnection>> connections_;
};

} // namespace vx::wininet
