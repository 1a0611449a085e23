#pragma once

#include "sim/device_options.h"
#include "sim/image/frame_source.h"
#include "sim/image/packet_schedule.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <memory>
#include <vector>

namespace vxsim {

// The device's image server: frames at a steady rate to every TCP client and, while any client
// is connected, to the multicast group. Packets always stay whole on a TCP stream: a client that
// falls behind misses whole frames.
class ImageServer {
public:
    ImageServer(const DeviceOptions& options, std::unique_ptr<FrameSource> source);
    ImageServer(const ImageServer&) = delete;
    ImageServer& operator=(const ImageServer&) = delete;

    bool Start(QString* error);
    int Port() const { return listener_.serverPort(); }

private:
    struct Client {
        std::unique_ptr<QTcpSocket> socket;
        int framesSent = 0;
    };

    void Accept();
    void SendFrame();
    bool SendsTcp() const { return options_.transport != ImageTransport::Udp; }
    bool SendsUdp() const { return options_.transport != ImageTransport::Tcp; }
    static bool KeepsUp(const Client& client);

    const DeviceOptions& options_;
    std::unique_ptr<FrameSource> source_;
    PacketSchedule schedule_;
    QTcpServer listener_;
    QUdpSocket multicast_;
    QTimer ticker_;
    std::vector<Client> clients_;
    uint32_t frameNumber_ = 0;
    bool warnedOversize_ = false;
};

} // namespace vxsim
