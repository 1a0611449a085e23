/*
 * Sets up and opens the data connection of one transfer, either by dialing out to a PORT address
 * or by accepting on a listening port. SetActive or ListenPassive prepares a mode, and Open must
 * follow it. Finish is the single place that stops the deadline and hands over the socket or
 * reports failure. It clears the callbacks, so a second Finish calls neither. Close discards the
 * pending callbacks, the socket and the listener.
 */
#include "sim/data_channel.h"

namespace vxsim {

namespace {

constexpr int kOpenTimeoutMs = 10000;

} // namespace

// Close runs first, so preparing a mode always drops an earlier PORT, listener or socket.
void DataChannel::SetActive(const QHostAddress& address, quint16 port, const QHostAddress& localAddress) {
    Close();
    activeAddress_ = address;
    activePort_ = port;
    activeLocalAddress_ = localAddress;
}

// Port 0 asks the system for a free port, and the returned number is what the client must be told.
quint16 DataChannel::ListenPassive(const QHostAddress& localAddress) {
    Close();
    passive_ = std::make_unique<QTcpServer>();
    if (!passive_->listen(localAddress, 0)) {
        passive_.reset();
        return 0;
    }
    return passive_->serverPort();
}

void DataChannel::Open(Opened opened, Failed failed) {
    opened_ = std::move(opened);
    failed_ = std::move(failed);
    deadline_.setSingleShot(true);
    // When the deadline fires, Finish runs without a socket and reports failure, unless a callback
    // already ran.
    QObject::connect(&deadline_, &QTimer::timeout, [this] { Finish(nullptr); });
    deadline_.start(kOpenTimeoutMs);
    if (passive_) {
        QObject::connect(passive_.get(), &QTcpServer::newConnection, [this] { AcceptPassive(); });
        // The client may have connected as soon as it read the port.
        AcceptPassive();
        return;
    }
    socket_ = std::make_unique<QTcpSocket>();
    QObject::connect(socket_.get(), &QTcpSocket::connected, [this] { Finish(socket_.get()); });
    // An error after the connection is up does not count as a failed open.
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, [this] {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            Finish(nullptr);
    });
    // A failed bind to the device's own address reports failure at once, without dialing.
    if (!socket_->bind(activeLocalAddress_)) {
        Finish(nullptr);
        return;
    }
    socket_->connectToHost(activeAddress_, activePort_);
}

void DataChannel::AcceptPassive() {
    // Every queued connection is checked. A foreign peer, or any arrival once a socket is held, is
    // aborted; the first match stops the listener and ends the loop.
    while (QTcpSocket* incoming = passive_->nextPendingConnection()) {
        // Only the client on the control connection may deliver the data.
        if (incoming->peerAddress().isEqual(controlPeer_, QHostAddress::TolerantConversion) && !socket_) {
            // Detaching the socket from the server hands its ownership to socket_, so resetting
            // the server later does not delete it.
            incoming->setParent(nullptr);
            socket_.reset(incoming);
            passive_->close();
            Finish(socket_.get());
            return;
        }
        incoming->abort();
        incoming->deleteLater();
    }
}

void DataChannel::Finish(QTcpSocket* socket) {
    deadline_.stop();
    QObject::disconnect(&deadline_, nullptr, nullptr, nullptr);
    // The callbacks are taken out before one is called, so a callback that reopens or closes the
    // channel cannot trigger the old ones.
    Opened opened = std::exchange(opened_, nullptr);
    Failed failed = std::exchange(failed_, nullptr);
    if (socket && opened)
        opened(socket);
    else if (!socket && failed)
        failed();
}

void DataChannel::Close() {
    deadline_.stop();
    QObject::disconnect(&deadline_, nullptr, nullptr, nullptr);
    opened_ = nullptr;
    failed_ = nullptr;
    if (socket_) {
        // Signals are cut before abort, so the abort does not reach Finish. The socket is deleted
        // later, not at once.
        socket_->disconnect();
        socket_->abort();
        socket_.release()->deleteLater();
    }
    passive_.reset();
    // Resetting the port makes IsPrepared false until a mode is set again.
    activePort_ = 0;
}

} // namespace vxsim
