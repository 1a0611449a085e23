#pragma once

// The receiver of the image stream: the connection cycles, the datagram side with its multicast
// membership, and the hand-over of completed frames and state codes to the control's window.

#include "platform/gdi/critical_section.h"
#include "platform/gdi/gdi_types.h"
#include "platform/posix/owned_fd.h"
#include "platform/posix/wake_signal.h"
#include "viewer/receiver/frame_reassembly.h"
#include "viewer/receiver/tcp_reader.h"
#include "viewer/receiver/viewer_messages.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace viewer {

// An address property as the receiver reads it: the low byte of each UTF-16 unit, at most 15 of them,
// given to inet_addr. A null string counts as empty; anything but a dotted address gives
// 255.255.255.255. Network order.
std::uint32_t AddressFromProperty(const std::optional<std::u16string>& text);

// Waits between connection attempts: from the first, doubling up to the last.
struct BackOff {
    std::chrono::milliseconds first;
    std::chrono::milliseconds last;
};
// After a failed connect or a closed connection; a completed frame starts it again from the first.
constexpr BackOff kReconnectBackOff{std::chrono::milliseconds(500), std::chrono::seconds(5)};
// After a failed datagram step, while the TCP stream goes on.
constexpr BackOff kDatagramBackOff{std::chrono::seconds(1), std::chrono::seconds(30)};

class StreamReceiver : private TcpSink {
public:
    StreamReceiver();
    // Stops the threads if they still run.
    ~StreamReceiver();
    StreamReceiver(const StreamReceiver&) = delete;
    StreamReceiver& operator=(const StreamReceiver&) = delete;

    // UI thread, before Start.
    void Configure(const std::optional<std::u16string>& serverAddress, std::uint16_t serverPort,
                   const std::optional<std::u16string>& groupAddress, std::uint16_t recvPort);
    // Sets the window that receives every message and starts the main receiver thread.
    void Start(gdi::HWND window);
    // Clears the window, wakes the threads (a connect in progress and the waits between attempts
    // included) and waits for them; they end at once.
    void Stop();

    // For the overlay, from any thread.
    std::uint32_t PacketCount() const { return table_.PacketCount(); }
    std::uint32_t MissingFragments() const { return table_.MissingFragments(); }
    bool TcpConnected() const { return tcp_.Connected(); }

private:
    // From the TCP reader.
    void PostState(ReceiverState code) override;
    void ReassemblePacket(const std::uint8_t* packet, std::uint8_t transport) override;
    // After a failure it reports state 7. Either way the datagram side ends.
    void ReaderEnded(bool failed) override;

    void Run();
    void ServeConnection();
    void RunDatagramSide();
    // Receives datagrams until the connection or the receiver ends (nothing returned) or a step
    // fails (its code returned). `joined` runs once the membership is set.
    template <typename Joined> std::optional<ReceiverState> ReceiveDatagrams(Joined joined);
    // The failed step's code, or nothing when another thread closed the socket meanwhile.
    std::optional<ReceiverState> FailDatagramStep(int socket, ReceiverState code);
    void CloseDatagramSocket();
    void ReleaseDatagramSockets();
    void ClearTable();
    void PostFrame(std::unique_ptr<ReceivedFrame> frame);

    std::atomic<gdi::HWND> window_{nullptr}; // null asks the threads to stop
    vx::posix::WakeSignal stop_;
    std::atomic<bool> frameCompleted_{false}; // since the last reconnection wait

    gdi::CriticalSection lock_; // guards udpSocket_, retiredUdpSockets_ and the end of the reader
    vx::posix::OwnedFd udpSocket_;
    // Sockets closed by another thread are only shut down there, which wakes a blocked receive; the
    // main receiver thread closes their descriptors, so a number is never reused under its feet.
    std::vector<vx::posix::OwnedFd> retiredUdpSockets_;
    std::atomic<bool> readerRunning_{false};
    std::uint16_t recvPort_ = 0; // network order
    ip_mreq membership_{};

    std::mutex reassemblyLock_; // one packet at a time from the two reader threads
    ReassemblyTable table_;

    std::thread thread_;
    TcpReader tcp_;
};

} // namespace viewer
