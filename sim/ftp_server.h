#pragma once

#include "sim/device_options.h"
#include "sim/ftp_session.h"
#include "sim/simulated_device.h"

#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <vector>

namespace vxsim {

// The device's FTP listener: takes connections, keeps their sessions, and goes away for the
// restart after a firmware image.
class FtpServer {
public:
    FtpServer(const DeviceOptions& options, SimulatedDevice& device);
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    bool Listen(QString* error);
    int Port() const { return port_; }

private:
    void Accept();
    void Forget(FtpSession* session);
    // Drops every connection and stops listening; comes back after the restart time.
    void Restart();
    void ComeBack();

    const DeviceOptions& options_;
    SimulatedDevice& device_;
    QTcpServer listener_;
    QTimer restartTimer_;
    std::vector<std::unique_ptr<FtpSession>> sessions_;
    int port_ = 0;
    int nextId_ = 1;
    int refusedSoFar_ = 0;
};

} // namespace vxsim
