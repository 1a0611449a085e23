#include "platform/gdi/tests/gdi_testing.h"
#include "platform/posix/owned_fd.h"
#include "tests/support/loopback.h"
#include "tests/support/netns.h"
#include "viewer/receiver/stream_receiver.h"
#include "viewer/receiver/tests/packet_builder.h"
#include "viewer/receiver/viewer_messages.h"

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>

namespace viewer {
namespace {

using gditest::PumpFor;
using gditest::PumpUntil;
using testing::FramePackets;
using testing::Packet;
using testing::PatternBytes;
using vx::posix::OwnedFd;
using namespace std::chrono_literals;

// Fixed ports: the listener binds kServerPort, and the receiver binds kRecvPort for datagrams,
// which ReceivePortTaken probes.
constexpr std::uint16_t kServerPort = 10001;
constexpr std::uint16_t kRecvPort = 10002;

void FreeFrameMessage(gdi::UINT message, gdi::WPARAM, gdi::LPARAM lParam) {
    if (message == WM_FRAME_READY)
        delete reinterpret_cast<ReceivedFrame*>(lParam);
}

// inet_addr parses the dotted text, and the port is stored in network byte order.
sockaddr_in Address(const char* dotted, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(dotted);
    return address;
}

// The image server's side: a TCP listener on loopback.
class LoopbackServer {
public:
    explicit LoopbackServer(int backlog = 4) {
        // SO_REUSEADDR lets the fixed port be bound again while connections from an earlier test
        // still linger in TIME_WAIT; bind and listen failures only mark the test failed.
        listener_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        ::setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in address = Address("127.0.0.1", kServerPort);
        EXPECT_EQ(::bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_.Get(), backlog), 0);
    }

    // A connection accepted within `timeout`, or none.
    OwnedFd Accept(std::chrono::milliseconds timeout = 5s) {
        pollfd poll{listener_.Get(), POLLIN, 0};
        // Anything other than exactly one ready descriptor, whether a time-out or an error,
        // returns an empty OwnedFd, whose Get() is below zero.
        if (::poll(&poll, 1, static_cast<int>(timeout.count())) != 1)
            return OwnedFd();
        return OwnedFd(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    OwnedFd listener_;
};

// Sends the packets as one byte stream cut at odd places, as TCP may deliver it.
void SendInOddPieces(int connection, const std::vector<Packet>& packets) {
    std::vector<std::uint8_t> stream;
    for (const Packet& packet : packets)
        stream.insert(stream.end(), packet.begin(), packet.end());
    for (std::size_t at = 0; at < stream.size();) {
        // 700-byte pieces never line up with the 1292-byte packets: three packets make 3876 bytes,
        // sent as five pieces of 700 and one of 376.
        const std::size_t piece = std::min<std::size_t>(stream.size() - at, 700);
        // MSG_NOSIGNAL turns a closed peer into a send error instead of SIGPIPE; the ASSERT
        // returns from this helper only.
        ASSERT_EQ(::send(connection, stream.data() + at, piece, MSG_NOSIGNAL), static_cast<ssize_t>(piece));
        at += piece;
    }
}

void SendDatagram(const std::uint8_t* bytes, std::size_t size, const char* source = "127.0.0.1") {
    EXPECT_TRUE(vxtest::SendToGroup(bytes, size, "224.0.0.1", kRecvPort, source));
}

// True once something is bound to the receive port (nobody sets SO_REUSEADDR there).
bool ReceivePortTaken() {
    // The probe closes when it goes out of scope, so probing never holds the port itself; a failed
    // bind means something else owns it.
    const OwnedFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in local = Address("0.0.0.0", kRecvPort);
    return ::bind(probe.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0;
}

class StreamReceiverTest : public ::testing::Test {
protected:
    // Stop first, so that no frame is posted after the list is read, then free every frame
    // delivered.
    void TearDown() override {
        receiver_.Stop();
        for (ReceivedFrame* frame : Frames())
            delete frame;
    }

    // Either address can be empty or unusual text, as the host-name test does with u"localhost".
    void Start(const std::optional<std::u16string>& server = u"127.0.0.1",
               const std::optional<std::u16string>& group = u"224.0.0.1") {
        receiver_.Configure(server, kServerPort, group, kRecvPort);
        receiver_.Start(window_.Handle());
    }

    // Starts the receiver against `server`; its TCP connection once the datagram port is taken
    // too, none when either did not happen.
    OwnedFd StartWithDatagrams(LoopbackServer& server) {
        Start();
        OwnedFd connection = server.Accept();
        // Datagrams sent before the receiver has bound the port would be lost, so the caller gets
        // a connection only once both sides are up.
        if (connection.Get() < 0 || !PumpUntil(ReceivePortTaken))
            return OwnedFd();
        return connection;
    }

    std::vector<std::int32_t> States() const {
        std::vector<std::int32_t> states;
        for (const auto& message : window_.Messages()) {
            if (message.message == WM_RECEIVER_STATE)
                states.push_back(static_cast<std::int32_t>(message.lParam));
        }
        return states;
    }

    std::vector<ReceivedFrame*> Frames() const {
        std::vector<ReceivedFrame*> frames;
        for (const auto& message : window_.Messages()) {
            if (message.message == WM_FRAME_READY)
                frames.push_back(reinterpret_cast<ReceivedFrame*>(message.lParam));
        }
        return frames;
    }

    bool WaitForStates(const std::vector<std::int32_t>& expected) {
        // Only the first expected.size() states must match; States() is read again and may have
        // grown meanwhile.
        return PumpUntil([&] { return States().size() >= expected.size(); }) &&
               std::equal(expected.begin(), expected.end(), States().begin());
    }

    gditest::RecordingWindow window_{FreeFrameMessage};
    // Declared after window_, so receiver_ is destroyed before the window it posts to.
    StreamReceiver receiver_;
};

TEST_F(StreamReceiverTest, FrameOverTcpAfterConnectingAndConnected) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    LoopbackServer server;
    Start();
    const OwnedFd connection = server.Accept();
    ASSERT_GE(connection.Get(), 0);
    ASSERT_TRUE(WaitForStates({kConnecting, kConnected}));

    const std::vector<std::uint8_t> frame = PatternBytes(3000);
    // Frame 9 of 3000 bytes, three packets, delivered in pieces that cut across packet boundaries.
    SendInOddPieces(connection.Get(), FramePackets(9, frame));
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
    const ReceivedFrame& received = *Frames()[0];
    EXPECT_EQ(std::vector<std::uint8_t>(received.data.get(), received.data.get() + received.size), frame);
    EXPECT_EQ(received.overTcp, 1);
    EXPECT_TRUE(receiver_.TcpConnected());
    // Exactly the three packets of the frame were counted.
    EXPECT_EQ(receiver_.PacketCount(), 3u);
}

TEST_F(StreamReceiverTest, MulticastDatagramsOfThePacketSizeOnly) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    LoopbackServer server;
    const OwnedFd connection = StartWithDatagrams(server);
    ASSERT_GE(connection.Get(), 0);

    const std::vector<Packet> packets = FramePackets(4, PatternBytes(2000));
    std::vector<std::uint8_t> longer(packets[0].begin(), packets[0].end());
    longer.resize(1400);
    // A short datagram, an empty one and a 1400-byte one all differ from the packet size and must
    // be ignored.
    SendDatagram(packets[0].data(), 1000);
    SendDatagram(packets[0].data(), 0);
    SendDatagram(longer.data(), longer.size()); // would be a whole packet if cut to size
    for (const Packet& packet : packets)
        SendDatagram(packet.data(), packet.size());

    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
    EXPECT_EQ(Frames()[0]->overTcp, 0);
    EXPECT_EQ(Frames()[0]->size, 2000u);
    // Only the two real packets of the 2000-byte frame (1280 + 720) were counted, not the three
    // wrong-sized datagrams.
    EXPECT_EQ(receiver_.PacketCount(), 2u);
}

TEST_F(StreamReceiverTest, ServerClosingShowsReceiveErrorThenConnectsAgain) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    LoopbackServer server;
    Start();
    OwnedFd first = server.Accept();
    ASSERT_GE(first.Get(), 0);
    ASSERT_TRUE(WaitForStates({kConnecting, kConnected}));
    // Closing the first connection makes the receiver report kTcpReceiveError and connect again.
    first.Reset();
    const OwnedFd second = server.Accept();
    EXPECT_GE(second.Get(), 0);
    EXPECT_TRUE(WaitForStates({kConnecting, kConnected, kTcpReceiveError, kConnecting, kConnected}))
        << ::testing::PrintToString(States());
}

TEST_F(StreamReceiverTest, WithoutAServerEveryAttemptShowsConnecting) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    Start();
    // Without a listener each failed attempt posts kConnecting again and no error state.
    ASSERT_TRUE(WaitForStates({kConnecting, kConnecting, kConnecting}));
    for (const std::int32_t state : States())
        EXPECT_EQ(state, kConnecting);
    EXPECT_FALSE(receiver_.TcpConnected());
}

TEST_F(StreamReceiverTest, HostNameIsNeverResolved) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    LoopbackServer server;
    Start(u"localhost");
    EXPECT_LT(server.Accept(1500ms).Get(), 0);
    for (const std::int32_t state : States())
        EXPECT_EQ(state, kConnecting);
}

TEST_F(StreamReceiverTest, DatagramFailuresLeaveTheTcpStreamAndItsOneConnection) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    struct Case {
        const char* name;
        std::u16string group;
        bool portTaken;
        ReceiverState expected;
    };
    const Case cases[] = {
        {"group that is not multicast", u"127.0.0.1", false, kMulticastError},
        {"receive port held by a program that does not share it", u"224.0.0.1", true, kUdpBindError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bound without SO_REUSEADDR only in the second case, so the receiver's own bind of
        // kRecvPort fails.
        const OwnedFd blocker(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (c.portTaken) {
            const sockaddr_in local = Address("0.0.0.0", kRecvPort);
            ASSERT_EQ(::bind(blocker.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
        }
        // A separate window and receiver per case keep each case's states apart from the
        // fixture's.
        gditest::RecordingWindow caseWindow{FreeFrameMessage};
        StreamReceiver caseReceiver;
        LoopbackServer server;
        caseReceiver.Configure(u"127.0.0.1", kServerPort, c.group, kRecvPort);
        caseReceiver.Start(caseWindow.Handle());
        const OwnedFd connection = server.Accept();
        ASSERT_GE(connection.Get(), 0);
        const auto messages = [&](gdi::UINT kind) {
            std::vector<gdi::LPARAM> found;
            for (const auto& message : caseWindow.Messages())
                if (message.message == kind)
                    found.push_back(message.lParam);
            return found;
        };
        // Three states: connecting, connected, and the datagram side's failure.
        ASSERT_TRUE(PumpUntil([&] { return messages(WM_RECEIVER_STATE).size() >= 3; }));
        // Frames must still arrive over TCP despite the datagram failure.
        SendInOddPieces(connection.Get(), FramePackets(9, PatternBytes(3000)));
        EXPECT_TRUE(PumpUntil([&] { return messages(WM_FRAME_READY).size() == 1; }));
        // The datagram side retries after 1 s and 2 s with the same failure: shown once, no reconnection.
        PumpFor(3500ms);
        EXPECT_EQ(messages(WM_RECEIVER_STATE),
                  (std::vector<gdi::LPARAM>{kConnecting, kConnected, c.expected}));
        // Accept(0ms) only checks whether a connection is already waiting.
        EXPECT_LT(server.Accept(0ms).Get(), 0) << "a second connection";
        EXPECT_TRUE(caseReceiver.TcpConnected());
        caseReceiver.Stop();
        // The frames are freed only after Stop, so none is posted afterwards.
        for (const gdi::LPARAM frame : messages(WM_FRAME_READY))
            delete reinterpret_cast<ReceivedFrame*>(frame);
    }
}

TEST_F(StreamReceiverTest, StopDuringAHungConnectReturnsAtOnce) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::HungListener hung(kServerPort);
    Start();
    ASSERT_TRUE(WaitForStates({kConnecting}));
    // The listener is made so that the connect does not finish, which keeps the receiver inside
    // it.
    PumpFor(300ms); // the receiver is inside connect now

    std::atomic<bool> stopped{false};
    // Stop runs on another thread so this thread can keep pumping messages while it waits.
    std::thread stopper([&] {
        receiver_.Stop();
        stopped = true;
    });
    // Far within the connect's own time-out: only the stop can have ended it.
    EXPECT_TRUE(PumpUntil([&] { return stopped.load(); }, 10s));
    stopper.join();
    // After Stop the datagram port is free, so that socket was closed or never bound.
    EXPECT_FALSE(ReceivePortTaken());
    EXPECT_EQ(States(), std::vector<std::int32_t>{kConnecting});
}

TEST_F(StreamReceiverTest, ReconnectionsBackOffUntilAFrameCompletes) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    LoopbackServer server;
    Start();
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> accepted;
    // Three connections closed at once, then one that delivers a frame before it closes.
    for (int i = 0; i < 5; ++i) {
        // A 10 s wait per accept, since the back-off gaps grow to seconds; each connection closes
        // when it leaves scope at the end of the iteration.
        const OwnedFd connection = server.Accept(10s);
        ASSERT_GE(connection.Get(), 0) << i;
        accepted.push_back(Clock::now());
        if (i == 3) {
            // A 100-byte frame fits in one packet, and it must complete before this connection
            // closes.
            SendInOddPieces(connection.Get(), FramePackets(1, PatternBytes(100)));
            ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
        }
    }
    const auto gap = [&](std::size_t i) { return accepted[i + 1] - accepted[i]; };
    EXPECT_GE(gap(0), 500ms);
    EXPECT_GE(gap(1), 1s);
    EXPECT_GE(gap(2), 2s);
    // Gaps of at least 0.5, 1 and 2 s show the doubling; a frame on connection 3 resets it, so the
    // next gap stays under 3 s.
    EXPECT_LT(gap(3), 3s) << "the frame started the back-off again (else 4 s)";
}

TEST_F(StreamReceiverTest, DatagramsFromAnotherHostAreDroppedUncounted) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    LoopbackServer server;
    const OwnedFd connection = StartWithDatagrams(server);
    ASSERT_GE(connection.Get(), 0);
    const std::vector<Packet> packets = FramePackets(4, PatternBytes(2000));
    for (const Packet& packet : packets)
        SendDatagram(packet.data(), packet.size(), "127.0.0.2");
    PumpFor(200ms);
    EXPECT_TRUE(Frames().empty());
    // Dropped datagrams are not counted either.
    EXPECT_EQ(receiver_.PacketCount(), 0u);
    for (const Packet& packet : packets)
        SendDatagram(packet.data(), packet.size());
    EXPECT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
}

TEST_F(StreamReceiverTest, JoinsOnTheInterfaceThatReachesTheServerWithoutAMulticastRoute) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::WithoutMulticastRoute noRoute;
    // The test is meaningful only if the multicast route really is gone.
    ASSERT_TRUE(noRoute.Removed());
    LoopbackServer server;
    const OwnedFd connection = StartWithDatagrams(server);
    ASSERT_GE(connection.Get(), 0);
    for (const Packet& packet : FramePackets(4, PatternBytes(2000)))
        SendDatagram(packet.data(), packet.size());
    ASSERT_TRUE(PumpUntil([&] { return Frames().size() == 1; }));
    EXPECT_EQ(Frames()[0]->overTcp, 0);
    // No error state: the group was joined even without the route.
    EXPECT_EQ(States(), (std::vector<std::int32_t>{kConnecting, kConnected}));
}

TEST(StreamReceivers, TwoOnOnePcBothReceiveTheGroup) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    LoopbackServer server;
    gditest::RecordingWindow first{FreeFrameMessage};
    gditest::RecordingWindow second{FreeFrameMessage};
    gditest::RecordingWindow* windows[2] = {&first, &second};
    StreamReceiver receivers[2];
    OwnedFd connections[2];
    for (int i = 0; i < 2; ++i) {
        // Both receivers use the same group and port, so each datagram must reach both.
        receivers[i].Configure(u"127.0.0.1", kServerPort, u"224.0.0.1", kRecvPort);
        receivers[i].Start(windows[i]->Handle());
        connections[i] = server.Accept();
        ASSERT_GE(connections[i].Get(), 0);
    }
    const auto frames = [](const gditest::RecordingWindow& window) {
        std::vector<ReceivedFrame*> found;
        for (const auto& message : window.Messages())
            if (message.message == WM_FRAME_READY)
                found.push_back(reinterpret_cast<ReceivedFrame*>(message.lParam));
        return found;
    };
    // Both have joined a moment after the port is taken.
    EXPECT_TRUE(PumpUntil(ReceivePortTaken));
    // The port is taken once the first receiver binds; the pause gives the second time to join as
    // well.
    PumpFor(200ms);
    for (const Packet& packet : FramePackets(4, PatternBytes(2000)))
        SendDatagram(packet.data(), packet.size());
    EXPECT_TRUE(PumpUntil([&] { return frames(first).size() == 1 && frames(second).size() == 1; }));
    for (int i = 0; i < 2; ++i) {
        receivers[i].Stop();
        for (ReceivedFrame* frame : frames(*windows[i]))
            delete frame;
        connections[i].Reset();
    }
}

// The process's open descriptors and threads.
std::pair<std::size_t, std::size_t> DescriptorsAndThreads() {
    // Counts entries in a /proc folder; the iterator's own descriptor is open in both counts
    // alike.
    const auto count = [](const char* folder) {
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++entries;
        return entries;
    };
    return {count("/proc/self/fd"), count("/proc/self/task")};
}

TEST_F(StreamReceiverTest, AThousandStartsAndStopsAgainstAServerThatClosesAtRandomLeaveNothingBehind) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    // A backlog of 64 holds the connections that queue while the closer thread sleeps between
    // accepts.
    LoopbackServer server(64);
    // One round first, so that what the process makes only once is there before counting.
    Start();
    receiver_.Stop();
    PumpFor(50ms);
    // The baseline is taken after one full round and its pending messages.
    const auto before = DescriptorsAndThreads();

    std::atomic<bool> serving{true};
    std::thread closer([&] {
        // Fixed seeds make the timing pattern repeatable from run to run.
        std::minstd_rand random(15);
        while (serving) {
            const OwnedFd connection = server.Accept(10ms);
            if (!connection)
                continue;
            // Half the connections carry one packet, a complete 1000-byte frame, before closing;
            // the rest close without data.
            if (random() % 2 == 0) {
                const Packet packet = FramePackets(1, PatternBytes(1000))[0];
                ::send(connection.Get(), packet.data(), packet.size(), MSG_NOSIGNAL);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
        }
    });
    std::minstd_rand random(16);
    for (int round = 0; round < 1000; ++round) {
        Start();
        // Each round stops the receiver 0 to 3 ms after starting it, somewhere in its connection
        // cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        receiver_.Stop();
    }
    serving = false;
    closer.join();
    PumpFor(50ms); // the messages posted meanwhile, and the frames they carry
    // The same number of descriptors and threads as before the thousand rounds.
    EXPECT_EQ(DescriptorsAndThreads(), before);
}

TEST_F(StreamReceiverTest, StopAtAnyMomentOfTheConnectionCycleReturns) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    // A stop that lands between the connect and the datagram socket's creation must still wake the
    // datagram loop; a hang here fails the test by its time-out.
    LoopbackServer server(64);
    for (int attempt = 0; attempt < 200; ++attempt) {
        Start();
        // The delay grows by 5 µs per attempt, up to 995 µs, sweeping the stop across the
        // connection cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(attempt * 5));
        receiver_.Stop();
        server.Accept(0ms); // closed at once when there is one
    }
}

TEST(AddressFromProperty, NarrowsToFifteenLowBytes) {
    struct Case {
        std::optional<std::u16string> text;
        const char* expected;
    };
    const Case cases[] = {
        {u"127.0.0.1", "127.0.0.1"},
        {u"192.168.100.200", "192.168.100.200"},
        {u"\u0131\u0130.0.0.1", "10.0.0.1"}, // only the low byte of each unit counts
        {std::u16string(u"10.0.0.1\0garbage", 16), "10.0.0.1"},
        {u"100.100.100.1009", "100.100.100.100"}, // the 16th character is cut
        {u"localhost", "255.255.255.255"},
        {u"", "255.255.255.255"},
        {std::nullopt, "255.255.255.255"},
    };
    for (const Case& c : cases) {
        in_addr address{};
        address.s_addr = AddressFromProperty(c.text);
        EXPECT_STREQ(inet_ntoa(address), c.expected);
    }
}

} // namespace
} // namespace viewer
