#include "viewer/receiver/stream_receiver.h"

#include "platform/gdi/window.h"
#include "viewer/receiver/packet.h"
#include "viewer/receiver/viewer_messages.h"

#include <algorithm>
#include <arpa/inet.h>
#include <sys/socket.h>

namespace viewer {
namespace {

constexpr std::size_t kLongestAddress = 15;

std::chrono::milliseconds Doubled(std::chrono::milliseconds wait, const BackOff& backOff) {
    return std::min(wait * 2, backOff.last);
}

} // namespace

std::uint32_t AddressFromProperty(const std::optional<std::u16string>& text) {
    char narrow[kLongestAddress + 1] = {};
    if (text) {
        for (std::size_t i = 0; i < kLongestAddress && i < text->size() && (*text)[i] != 0; ++i)
            narrow[i] = static_cast<char>((*text)[i] & 0xFF);
    }
    return ::inet_addr(narrow);
}

StreamReceiver::StreamReceiver() : tcp_(*this) {}

StreamReceiver::~StreamReceiver() {
    Stop();
}

void StreamReceiver::Configure(const std::optional<std::u16string>& serverAddress, std::uint16_t serverPort,
                               const std::optional<std::u16string>& groupAddress, std::uint16_t recvPort) {
    tcp_.Configure(AddressFromProperty(serverAddress), htons(serverPort));
    recvPort_ = htons(recvPort);
    membership_.imr_multiaddr.s_addr = AddressFromProperty(groupAddress);
}

void StreamReceiver::Start(gdi::HWND window) {
    stop_.Reset();
    window_ = window;
    thread_ = std::thread(&StreamReceiver::Run, this);
}

void StreamReceiver::Stop() {
    window_ = nullptr;
    stop_.Raise();
    CloseDatagramSocket();
    if (thread_.joinable())
        thread_.join();
}

void StreamReceiver::PostState(ReceiverState code) {
    if (const gdi::HWND window = window_.load())
        gdi::PostMessage(window, WM_RECEIVER_STATE, 0, code);
}

void StreamReceiver::PostFrame(std::unique_ptr<ReceivedFrame> frame) {
    const gdi::HWND window = window_.load();
    if (window == nullptr)
        return;
    // The frame's ownership passes with the message; a window that is gone leaves it with us to free.
    if (gdi::PostMessage(window, WM_FRAME_READY, 0, reinterpret_cast<gdi::LPARAM>(frame.get())))
        frame.release();
}

void StreamReceiver::ReassemblePacket(const std::uint8_t* packet, std::uint8_t transport) {
    std::unique_ptr<ReceivedFrame> frame;
    {
        std::lock_guard guard(reassemblyLock_);
        frame = table_.Reassemble(packet, transport);
    }
    if (frame) {
        frameCompleted_ = true;
        PostFrame(std::move(frame));
    }
}

void StreamReceiver::ClearTable() {
    std::lock_guard guard(reassemblyLock_);
    table_.Clear();
}

void StreamReceiver::Run() {
    ClearTable();
    std::chrono::milliseconds wait = kReconnectBackOff.first;
    while (!stop_.Raised()) {
        PostState(kConnecting);
        if (tcp_.Connect(stop_.Fd()))
            ServeConnection();
        ClearTable();
        // A server that sends frames is worth a quick return; one that keeps failing is not.
        if (frameCompleted_.exchange(false))
            wait = kReconnectBackOff.first;
        stop_.WaitFor(wait, [] { return false; });
        wait = Doubled(wait, kReconnectBackOff);
    }
    ClearTable();
    ReleaseDatagramSockets();
}

void StreamReceiver::ServeConnection() {
    // A stop during the connect: nobody would close a datagram socket now.
    if (!stop_.Raised()) {
        PostState(kConnected);
        readerRunning_ = true;
        tcp_.StartReader();
        RunDatagramSide();
    }
    tcp_.CloseConnection();
    tcp_.WaitForReader();
}

// The TCP stream goes on whatever happens here. A failure is shown once (the window's picture
// goes with every state code but 0), and 0 again once the datagrams flow.
void StreamReceiver::RunDatagramSide() {
    std::chrono::milliseconds wait = kDatagramBackOff.first;
    std::optional<ReceiverState> shown;
    const auto joined = [&] {
        wait = kDatagramBackOff.first;
        if (shown)
            PostState(kConnected);
        shown.reset();
    };
    for (;;) {
        const std::optional<ReceiverState> failure = ReceiveDatagrams(joined);
        if (!failure)
            return;
        if (failure != shown)
            PostState(*failure);
        shown = failure;
        if (stop_.WaitFor(wait, [this] { return !readerRunning_; }) || !readerRunning_)
            return;
        wait = Doubled(wait, kDatagramBackOff);
    }
}

template <typename Joined> std::optional<ReceiverState> StreamReceiver::ReceiveDatagrams(Joined joined) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = recvPort_;

    int udp = -1;
    {
        // The reader's end and a stop close the datagram socket under the same lock (a stop after
        // raising its signal), so either they are seen here or they will wake the socket made here.
        std::lock_guard guard(lock_);
        ReleaseDatagramSockets();
        if (!readerRunning_ || stop_.Raised())
            return std::nullopt;
        udpSocket_.Reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        udp = udpSocket_.Get();
    }
    if (udp < 0)
        return kUdpSocketError;
    // Other viewers on this PC receive the same group on the same port.
    const int on = 1;
    if (::setsockopt(udp, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(udp, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return FailDatagramStep(udp, kUdpBindError);
    // The interface that reaches the device, which needs neither a multicast route nor a gateway.
    ip_mreq membership = membership_;
    membership.imr_interface.s_addr = tcp_.LocalAddress();
    if (::setsockopt(udp, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) != 0)
        return FailDatagramStep(udp, kMulticastError);
    joined();

    std::uint8_t packet[kPacketSize];
    while (readerRunning_) {
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        // MSG_TRUNC gives a longer datagram's real length, so that it is ignored, not cut to size.
        const ssize_t n = ::recvfrom(udp, packet, sizeof packet, MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&sender), &senderLength);
        {
            std::lock_guard guard(lock_);
            if (udpSocket_.Get() != udp)
                return std::nullopt; // closed by another thread: stop or the TCP reader's end
        }
        if (n < 0)
            return FailDatagramStep(udp, kUdpReceiveError);
        // Only the device's own datagrams: the port is open to every host that can reach it.
        if (static_cast<std::size_t>(n) == kPacketSize && sender.sin_addr.s_addr == tcp_.ServerAddress())
            ReassemblePacket(packet, 0);
    }
    // The socket stays open until the next datagram step or the end of the thread.
    return std::nullopt;
}

std::optional<ReceiverState> StreamReceiver::FailDatagramStep(int socket, ReceiverState code) {
    std::lock_guard guard(lock_);
    if (udpSocket_.Get() != socket)
        return std::nullopt; // closed meanwhile by another thread, which ends the datagram side
    udpSocket_.Reset();
    return code;
}

void StreamReceiver::ReaderEnded(bool failed) {
    if (failed && window_.load() != nullptr)
        PostState(kTcpReceiveError);
    {
        std::lock_guard guard(lock_);
        readerRunning_ = false;
        CloseDatagramSocket();
    }
    stop_.Notify();
}

void StreamReceiver::CloseDatagramSocket() {
    std::lock_guard guard(lock_);
    if (!udpSocket_)
        return;
    ::shutdown(udpSocket_.Get(), SHUT_RDWR);
    retiredUdpSockets_.push_back(std::move(udpSocket_));
}

void StreamReceiver::ReleaseDatagramSockets() {
    std::lock_guard guard(lock_);
    udpSocket_.Reset();
    retiredUdpSockets_.clear();
}

} // namespace viewer
