#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

namespace vxsim {

// The data connection of one transfer: active (the device connects to the address a PORT
// command named) or passive (the client connects to a port the device opened for PASV/EPSV).
class DataChannel {
public:
    using Opened = std::function<void(QTcpSocket*)>;
    using Failed = std::function<void()>;

    explicit DataChannel(QHostAddress controlPeer) : controlPeer_(std::move(controlPeer)) {}
    ~DataChannel() { Close(); }
    DataChannel(const DataChannel&) = delete;
    DataChannel& operator=(const DataChannel&) = delete;

    // The connection goes out from `localAddress`, the device's own: a device on 127.0.0.N
    // must not appear to the client as 127.0.0.1.
    void SetActive(const QHostAddress& address, quint16 port, const QHostAddress& localAddress);
    // Listens for the client's data connection; the port, or 0 when no port could be opened.
    quint16 ListenPassive(const QHostAddress& localAddress);
    bool IsPrepared() const { return activePort_ != 0 || passive_ != nullptr; }

    // Makes the connection; exactly one of the two callbacks follows (within 10 s).
    void Open(Opened opened, Failed failed);
    // Ends the connection and forgets the PORT or passive port.
    void Close();

private:
    void AcceptPassive();
    void Finish(QTcpSocket* socket);

    QHostAddress controlPeer_;
    QHostAddress activeAddress_;
    quint16 activePort_ = 0;
    QHostAddress activeLocalAddress_;
    std::unique_ptr<QTcpServer> passive_;
    std::unique_ptr<QTcpSocket> socket_;
    QTimer deadline_;
    Opened opened_;
    Failed failed_;
};

} // namespace vxsim
