#include "viewer/receiver/stream_receiver.h"

#include "platform/gdi/window.h"
#include "viewer/receiver/packet.h"
#include "viewer/receiver/viewer_messages.h"

#include <arpa/inet.h>
#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

namespace viewer {
namespace {

constexpr auto kRetryWait = std::chrono::milliseconds(500);
constexpr std::size_t kLongestAddress = 15;

} // namespace

std::uint32_t AddressFromProperty(const std::optional<std::u16string>& text) {
    char narrow[kLongestAddress + 1] = {};
    if (text) {
        for (std::size_t i = 0; i < kLongestAddress && i < text->size() && (*text)[i] != 0; ++i)
            narrow[i] = static_cast<char>((*text)[i] & 0xFF);
    }
    return ::inet_addr(narrow);
}

StreamReceiver::StreamReceiver() {
    tcp_.owner = this;
}

StreamReceiver::~StreamReceiver() {
    Stop();
}

void StreamReceiver::Configure(const std::optional<std::u16string>& serverAddress, std::uint16_t serverPort,
                               const std::optional<std::u16string>& groupAddress, std::uint16_t recvPort) {
    tcp_.Configure(AddressFromProperty(serverAddress), htons(serverPort));
    recvPort_ = htons(recvPort);
    membership_.imr_multiaddr.s_addr = AddressFromProperty(groupAddress);
    membership_.imr_interface.s_addr = htonl(INADDR_ANY);
}

void StreamReceiver::Start(gdi::HWND window) {
    window_ = window;
    thread_ = std::thread(&StreamReceiver::Run, this);
}

void StreamReceiver::Stop() {
    {
        std::lock_guard guard(stopMutex_);
        window_ = nullptr;
    }
    stopSignal_.notify_all();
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
    if (frame)
        PostFrame(std::move(frame));
}

void StreamReceiver::ClearTable() {
    std::lock_guard guard(reassemblyLock_);
    table_.Clear();
}

void StreamReceiver::Run() {
    ClearTable();
    while (window_.load() != nullptr) {
        RunConnectionCycle();
        ClearTable();
    }
    ClearTable();
    tcp_.CloseConnection();
    tcp_.WaitForReader();
    ReleaseDatagramSockets();
}

void StreamReceiver::RunConnectionCycle() {
    PostState(kConnecting);
    tcp_.owner = this;
    if (!tcp_.Connect()) {
        std::unique_lock guard(stopMutex_);
        stopSignal_.wait_for(guard, kRetryWait, [this] { return window_.load() == nullptr; });
        return;
    }
    // A stop that came while the connect was blocked: nobody would close a datagram socket now.
    if (window_.load() != nullptr) {
        PostState(kConnected);
        readerRunning_ = true;
        tcp_.StartReader();
        RunDatagramLoop();
    }
    tcp_.CloseConnection();
    tcp_.WaitForReader();
}

void StreamReceiver::RunDatagramLoop() {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = recvPort_;

    int udp = -1;
    {
        // The reader's end and a stop close the datagram socket under the same lock (a stop after
        // clearing the window), so either they are seen here or they will wake the socket made here.
        std::lock_guard guard(lock_);
        ReleaseDatagramSockets();
        if (!readerRunning_ || window_.load() == nullptr)
            return;
        udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        udpSocket_ = udp;
    }
    if (udp < 0) {
        PostState(kUdpSocketError);
        return;
    }
    if (::bind(udp, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        FailDatagramStep(udp, kUdpBindError);
        return;
    }
    if (::setsockopt(udp, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership_, sizeof membership_) != 0) {
        FailDatagramStep(udp, kMulticastError);
        return;
    }

    std::uint8_t packet[kPacketSize];
    while (readerRunning_) {
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        // MSG_TRUNC gives a longer datagram's real length, so that it is ignored, not cut to size.
        const ssize_t n = ::recvfrom(udp, packet, sizeof packet, MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&sender), &senderLength);
        {
            std::lock_guard guard(lock_);
            if (udpSocket_ != udp)
                return; // closed by another thread: stop or the TCP reader's end
        }
        if (n < 0) {
            FailDatagramStep(udp, kUdpReceiveError);
            return;
        }
        if (static_cast<std::size_t>(n) == kPacketSize)
            ReassemblePacket(packet, 0);
    }
    // The socket stays open until the next cycle's datagram loop or the end of the thread.
}

void StreamReceiver::FailDatagramStep(int socket, ReceiverState code) {
    {
        std::lock_guard guard(lock_);
        if (udpSocket_ != socket)
            return; // closed meanwhile by another thread, which also reported why
        ::close(socket);
        udpSocket_ = -1;
    }
    PostState(code);
}

void StreamReceiver::ReaderEnded(bool failed) {
    if (failed && window_.load() != nullptr)
        PostState(kTcpReceiveError);
    std::lock_guard guard(lock_);
    readerRunning_ = false;
    if (failed)
        CloseDatagramSocket();
}

void StreamReceiver::CloseDatagramSocket() {
    std::lock_guard guard(lock_);
    if (udpSocket_ < 0)
        return;
    ::shutdown(udpSocket_, SHUT_RDWR);
    retiredUdpSockets_.push_back(udpSocket_);
    udpSocket_ = -1;
}

void StreamReceiver::ReleaseDatagramSockets() {
    std::lock_guard guard(lock_);
    if (udpSocket_ >= 0)
        ::close(udpSocket_);
    udpSocket_ = -1;
    for (const int socket : retiredUdpSockets_)
        ::close(socket);
    retiredUdpSockets_.clear();
}

} // namespace viewer
