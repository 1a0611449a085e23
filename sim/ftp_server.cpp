/*
 * Runs the device's FTP listener. Each accepted socket becomes an owned `FtpSession`, unless the
 * refuse-connections fault turns it away with 421. Sessions call back through hooks when they
 * close, which schedules their removal, and when a command asks for a restart. A restart closes
 * the listener and drops every session. A single-shot timer then listens again on the same port,
 * retrying every 100 ms while that fails; with stay-away the timer is never started.
 */
#include "sim/ftp_server.h"

#include <cstdio>

namespace vxsim {

namespace {

// Delay between attempts to listen again after a restart when the port is still busy.
constexpr int kRelistenRetryMs = 100;

} // namespace

FtpServer::FtpServer(const DeviceOptions& options, SimulatedDevice& device)
    : options_(options), device_(device) {
    QObject::connect(&listener_, &QTcpServer::newConnection, [this] { Accept(); });
    restartTimer_.setSingleShot(true);
    QObject::connect(&restartTimer_, &QTimer::timeout, [this] { ComeBack(); });
}

bool FtpServer::Listen(QString* error) {
    if (!listener_.listen(options_.listenAddress, static_cast<quint16>(options_.ftpPort))) {
        *error = listener_.errorString();
        return false;
    }
    // With `ftpPort` 0 the system picks the port; remembering the real one lets `ComeBack` return
    // on the same port.
    port_ = listener_.serverPort();
    return true;
}

void FtpServer::Accept() {
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        // `refusedSoFar_` is never reset, so with "refuse-connections=2" only the first two
        // connections since start are refused, even across restarts.
        if (refusedSoFar_ < options_.faults.Count(Fault::RefuseConnections)) {
            ++refusedSoFar_;
            socket->write(FtpReply::Line(421, "Service not available, closing control connection.").Wire());
            socket->disconnectFromHost();
            // The refused socket deletes itself once the peer side is gone, after the 421 has been
            // sent.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            device_.CountConnection(true);
            continue;
        }
        device_.CountConnection(false);
        // The hooks capture `this`, so the server must outlive every session it creates.
        FtpSession::Hooks hooks{[this](FtpSession* session) { Forget(session); }, [this] { Restart(); }};
        sessions_.push_back(std::make_unique<FtpSession>(nextId_++, socket, device_, options_.faults, hooks));
    }
}

void FtpServer::Forget(FtpSession* session) {
    device_.CountClosedConnection();
    // The session may still be on the call stack: free it once control is back in the event loop.
    QTimer::singleShot(0, &listener_, [this, session] {
        std::erase_if(sessions_,
                      [session](const std::unique_ptr<FtpSession>& kept) { return kept.get() == session; });
    });
}

void FtpServer::Restart() {
    device_.BeginRestart();
    listener_.close();
    for (const std::unique_ptr<FtpSession>& session : sessions_)
        session->Drop();
    // With stay-away the listener stays closed for good.
    if (!options_.faults.Has(Fault::StayAway))
        restartTimer_.start(static_cast<int>(options_.restartSeconds * 1000));
}

void FtpServer::ComeBack() {
    if (!listener_.listen(options_.listenAddress, static_cast<quint16>(port_))) {
        std::fprintf(stderr, "vxdevice: cannot listen again on port %d: %s\n", port_,
                     qPrintable(listener_.errorString()));
        // A failed listen is retried on the short interval rather than after the full restart
        // time.
        restartTimer_.start(kRelistenRetryMs);
        return;
    }
    device_.EndRestart();
}

} // namespace vxsim
