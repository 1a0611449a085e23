/*
 * Serves JPEG frames over TCP, UDP multicast or both. A timer drives SendFrame, which takes the
 * next frame from the FrameSource and lets the PacketSchedule fragment it and apply stream faults.
 * It then writes the packets to each TCP client that keeps up and sends each packet as a datagram
 * to the group. Accept takes ownership of new sockets, and disconnected ones are pruned on the
 * next tick.
 */
#include "sim/image/image_server.h"

#include "sim/image/image_packet.h"

#include <QNetworkInterface>
#include <cstdio>
#include <utility>

namespace vxsim {

namespace {

// Bytes a client may have waiting before it misses frames.
constexpr qint64 kBacklogLimit = 4 * 1024 * 1024;

} // namespace

ImageServer::ImageServer(const DeviceOptions& options, std::unique_ptr<FrameSource> source)
    : options_(options), source_(std::move(source)), schedule_(options.faults) {
    QObject::connect(&listener_, &QTcpServer::newConnection, [this] { Accept(); });
    QObject::connect(&ticker_, &QTimer::timeout, [this] { SendFrame(); });
}

bool ImageServer::Start(QString* error) {
    // imagePort is dereferenced here, so the server must only be built when that option is set.
    if (!listener_.listen(options_.listenAddress, static_cast<quint16>(*options_.imagePort))) {
        *error = "image port: " + listener_.errorString();
        return false;
    }
    if (SendsUdp()) {
        if (!multicast_.bind(options_.listenAddress, 0)) {
            *error = "multicast socket: " + multicast_.errorString();
            return false;
        }
        // Loopback is enabled so receivers on this host also get the group's datagrams.
        multicast_.setSocketOption(QAbstractSocket::MulticastTtlOption, options_.multicastTtl);
        multicast_.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
        // Send from the interface that holds the listening address (loopback by default).
        for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
            for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
                if (entry.ip() == options_.listenAddress)
                    multicast_.setMulticastInterface(interface);
            }
        }
    }
    // An fps of 0 gives a zero-interval timer, which fires whenever the event loop is idle; pacing
    // is then left to the KeepsUp check in SendFrame.
    ticker_.start(options_.fps > 0 ? static_cast<int>(1000 / options_.fps) : 0);
    return true;
}

void ImageServer::Accept() {
    while (QTcpSocket* socket = listener_.nextPendingConnection()) {
        // Detached from the listener so the unique_ptr in clients_ is the socket's only owner.
        socket->setParent(nullptr);
        clients_.push_back({std::unique_ptr<QTcpSocket>(socket), 0});
    }
}

bool ImageServer::KeepsUp(const Client& client) {
    return client.socket->state() == QAbstractSocket::ConnectedState &&
           client.socket->bytesToWrite() < kBacklogLimit;
}

void ImageServer::SendFrame() {
    std::erase_if(clients_, [](const Client& client) {
        return client.socket->state() == QAbstractSocket::UnconnectedState;
    });
    // With no client connected nothing is sent, multicast included, and the frame number does not
    // advance.
    if (clients_.empty())
        return;
    // Unpaced: the next frame once some client has room for it.
    if (options_.fps == 0 && std::none_of(clients_.begin(), clients_.end(), KeepsUp))
        return;
    const QByteArray jpeg = source_->Frame(frameNumber_);
    if (jpeg.size() > static_cast<qsizetype>(kLargestFrame)) {
        if (!std::exchange(warnedOversize_, true))
            std::fprintf(stderr, "vxdevice: pattern frames are above 5 MiB and are not sent\n");
        // The number still advances, so an oversized frame is skipped rather than fetched again on
        // every tick.
        ++frameNumber_;
        return;
    }
    const std::vector<QByteArray> packets = schedule_.PacketsFor(frameNumber_++, jpeg);
    // Empty when the interleave fault holds this frame back for the next call.
    if (packets.empty())
        return;
    if (SendsTcp()) {
        QByteArray stream;
        for (const QByteArray& packet : packets)
            stream += packet;
        for (Client& client : clients_) {
            if (!KeepsUp(client))
                continue;
            // The whole frame goes out in one write, so a lagging client loses entire frames,
            // never part of one.
            client.socket->write(stream);
            ++client.framesSent;
            const int closeAfter = options_.faults.Count(Fault::CloseAfter);
            if (closeAfter > 0 && client.framesSent >= closeAfter)
                client.socket->disconnectFromHost();
        }
    }
    if (SendsUdp()) {
        std::vector<QByteArray> datagrams = packets;
        for (QByteArray& extra : schedule_.ExtraDatagrams())
            datagrams.push_back(std::move(extra));
        for (const QByteArray& datagram : datagrams)
            multicast_.writeDatagram(datagram, options_.group, static_cast<quint16>(options_.recvPort));
    }
}

} // namespace vxsim
