/*
 * Tests the device's image server, which sends fixed 1292-byte packets over TCP, multicast UDP or
 * both. Each packet holds a 12-byte little-endian header, up to 1280 payload bytes and zero
 * padding. The helpers connect or join the group, cut whole packets out of the TCP byte stream,
 * and read single datagrams before a deadline. Reassembly rebuilds frames the way a receiver must,
 * counting packets it ignores and duplicate fragments. The tests decode frames as JPEG, compare
 * the two transports, check the order of a JPEG folder, and check that each injected fault shows
 * in the raw packets while whole frames still complete.
 */
#include "platform/posix/owned_fd.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"

#include <QImage>
#include <QtEndian>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>

namespace vxsimtest {
namespace {

// The 12-byte header plus 1280 payload bytes.
constexpr int kPacket = 1292;
// The device is given this port through recvPort, and the multicast socket binds to it.
constexpr int kRecvPort = 10002;

// The fields follow the header order: bytes 0–1 length, byte 2 type, byte 3 frame number, bytes
// 4–7 total size, bytes 8–11 fragment index. length includes the header, so a packet carries
// length - 12 payload bytes.
struct Packet {
    uint16_t length;
    uint8_t type;
    uint8_t frameNo;
    uint32_t totalSize;
    uint32_t fragmentIndex;
    std::string bytes; // the whole packet or datagram
};

// Input shorter than 12 bytes keeps its bytes but leaves every header field zero. Reassembly then
// ignores it because of the size and length checks.
Packet Parse(const std::string& bytes) {
    Packet packet{};
    packet.bytes = bytes;
    if (bytes.size() >= 12) {
        packet.length = qFromLittleEndian<uint16_t>(bytes.data());
        packet.type = static_cast<uint8_t>(bytes[2]);
        packet.frameNo = static_cast<uint8_t>(bytes[3]);
        packet.totalSize = qFromLittleEndian<uint32_t>(bytes.data() + 4);
        packet.fragmentIndex = qFromLittleEndian<uint32_t>(bytes.data() + 8);
    }
    return packet;
}

using Socket = vx::posix::OwnedFd;

// A failed connect is reported through EXPECT, but the socket is still returned so the test goes
// on.
Socket ConnectTcp(int port) {
    Socket fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

Socket JoinGroup() {
    Socket fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kRecvPort);
    EXPECT_EQ(::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ip_mreq membership{};
    membership.imr_multiaddr.s_addr = inet_addr("224.0.0.1");
    EXPECT_EQ(::setsockopt(fd.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership), 0);
    return fd;
}

// Reads whole packets from a TCP stream until `count` or the end of the stream; `ended` tells which.
std::vector<Packet> ReadTcp(int fd, size_t count, bool* ended = nullptr) {
    // TCP has no packet boundaries, so the bytes of a partial packet wait here across recv calls.
    std::vector<Packet> packets;
    std::string buffer;
    // The 100 ms poll timeout lets the loop check this 10 s deadline even when nothing arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (packets.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            if (ended)
                *ended = true;
            break;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        // Cuts off whole kPacket-sized pieces only; the rest of a packet stays for the next recv.
        while (buffer.size() >= kPacket && packets.size() < count) {
            packets.push_back(Parse(buffer.substr(0, kPacket)));
            buffer.erase(0, kPacket);
        }
    }
    if (ended && !*ended)
        EXPECT_TRUE(buffer.empty() || buffer.size() < kPacket);
    return packets;
}

// Each recv returns exactly one datagram. The 4096-byte buffer is larger than kPacket, so a full
// packet is never truncated.
std::vector<Packet> ReadDatagrams(int fd, size_t count, int timeoutMs = 5000) {
    std::vector<Packet> datagrams;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (datagrams.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0)
            continue;
        char datagram[4096];
        const ssize_t n = ::recv(fd, datagram, sizeof datagram, 0);
        // Keeps zero-length datagrams as well, which the short-datagrams test counts.
        if (n >= 0)
            datagrams.push_back(Parse(std::string(datagram, static_cast<size_t>(n))));
    }
    return datagrams;
}

// Reassembles frames as a receiver must: type 1 only, totalSize within 5 MiB, fragments by index.
struct Reassembly {
    // Fragments are keyed by index, so out-of-order arrivals end up sorted and a repeated index
    // can be detected.
    struct Partial {
        uint32_t total = 0;
        std::map<uint32_t, std::string> fragments;
    };
    // Keyed by frame number, which is one byte and so repeats every 256 frames.
    std::map<uint8_t, Partial> partials;
    std::vector<std::pair<uint8_t, std::string>> frames; // completed, in order of completion
    int ignored = 0;
    int duplicates = 0;

    void Add(const Packet& packet) {
        // The fragment count rounds up. A total of 3000 gives (3000 + 1279) / 1280 = 3 fragments
        // of 1280, 1280 and 440 bytes. A total of 0 gives 0, so every fragment index fails the
        // check below.
        const uint32_t count = (packet.totalSize + 1279) / 1280;
        if (packet.bytes.size() != kPacket || packet.length < 12 || packet.length > kPacket ||
            packet.type != 1 || packet.totalSize > 5242880 || packet.fragmentIndex >= count) {
            ++ignored;
            return;
        }
        Partial& slot = partials[packet.frameNo];
        // A different total for the same frame number throws away the fragments collected so far
        // and starts the frame again.
        if (slot.total != packet.totalSize)
            slot = Partial{packet.totalSize, {}};
        // The payload is bytes 12 up to length. If the index is already present, emplace keeps the
        // first copy and the packet counts as a duplicate.
        if (!slot.fragments.emplace(packet.fragmentIndex, packet.bytes.substr(12, packet.length - 12))
                 .second) {
            ++duplicates;
            return;
        }
        // Every accepted index is below count, so count distinct indices means exactly 0..count-1.
        // The map joins them in ascending order.
        if (slot.fragments.size() == count) {
            std::string frame;
            for (const auto& [index, bytes] : slot.fragments)
                frame += bytes;
            // Add does not check each fragment's payload size, so this is where a wrong size would
            // show.
            EXPECT_EQ(frame.size(), slot.total);
            frames.emplace_back(packet.frameNo, frame);
            // Erased so that a later frame reusing the number starts empty.
            partials.erase(packet.frameNo);
        }
    }
};

// Every packet of a fault-free stream: its length, the zero padding and the fragment sizes.
void ExpectSoundLayout(const Packet& packet) {
    ASSERT_EQ(packet.bytes.size(), static_cast<size_t>(kPacket));
    EXPECT_EQ(packet.type, 1);
    ASSERT_GE(packet.length, 12);
    ASSERT_LE(packet.length, kPacket);
    const uint32_t count = (packet.totalSize + 1279) / 1280;
    ASSERT_LT(packet.fragmentIndex, count);
    // Every fragment but the last carries 1280 bytes, and the last carries the rest. With a total
    // of 3000, index 2 expects 3000 - 2560 = 440.
    const uint32_t expected = packet.fragmentIndex + 1 < count ? 1280 : packet.totalSize - 1280 * (count - 1);
    EXPECT_EQ(packet.length - 12u, expected);
    // Every byte from length to the end of the packet must be zero.
    EXPECT_EQ(packet.bytes.find_first_not_of('\0', packet.length), std::string::npos) << "padding is zero";
}

vxtest::VxDeviceOptions ImageOptions(std::vector<std::string> extra, std::vector<std::string> faults = {}) {
    vxtest::VxDeviceOptions options;
    options.imageServer = true;
    options.recvPort = kRecvPort;
    options.faults = std::move(faults);
    options.extraArguments = std::move(extra);
    return options;
}

// At 100 fps, 200 packets should span at least 5 frames. Each one must decode as a 320x240 JPEG,
// and the first two must differ.
TEST(ImageServer, TcpPacketsCarryWholeJpegFramesInOrder) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device(ImageOptions({"--pattern", "320x240", "--fps", "100", "--transport", "tcp"}));
    Socket tcp(ConnectTcp(device.ImagePort()));
    Reassembly reassembly;
    for (const Packet& packet : ReadTcp(tcp.Get(), 200)) {
        ExpectSoundLayout(packet);
        reassembly.Add(packet);
    }
    ASSERT_GE(reassembly.frames.size(), 5u);
    EXPECT_EQ(reassembly.ignored + reassembly.duplicates, 0);
    // The uint8_t cast makes frame 255 followed by frame 0 count as consecutive.
    for (size_t i = 1; i < reassembly.frames.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t>(reassembly.frames[i - 1].first + 1), reassembly.frames[i].first);
    for (const auto& [frameNo, jpeg] : reassembly.frames) {
        const QImage image = QImage::fromData(QByteArray::fromStdString(jpeg), "JPG");
        EXPECT_EQ(image.size(), QSize(320, 240)) << "frame " << int(frameNo);
    }
    EXPECT_NE(reassembly.frames[0].second, reassembly.frames[1].second) << "the pattern moves";
}

TEST(ImageServer, MulticastsTheSameFramesWhileATcpClientIsConnected) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device(ImageOptions({"--pattern", "160x120", "--fps", "100", "--transport", "both"}));
    Socket group(JoinGroup());
    // Nothing may arrive in 300 ms before a TCP client connects; multicast starts only once one
    // has.
    EXPECT_TRUE(ReadDatagrams(group.Get(), 1, 300).empty()) << "nothing is sent while nobody is connected";

    Socket tcp(ConnectTcp(device.ImagePort()));
    Reassembly overUdp;
    for (const Packet& datagram : ReadDatagrams(group.Get(), 60)) {
        ExpectSoundLayout(datagram);
        overUdp.Add(datagram);
    }
    ASSERT_GE(overUdp.frames.size(), 3u);
    Reassembly overTcp;
    for (const Packet& packet : ReadTcp(tcp.Get(), 200))
        overTcp.Add(packet);
    // The same frame number carries the same picture on both transports.
    std::map<uint8_t, std::string> tcpFrames(overTcp.frames.begin(), overTcp.frames.end());
    int compared = 0;
    for (const auto& [frameNo, jpeg] : overUdp.frames) {
        if (tcpFrames.count(frameNo)) {
            EXPECT_EQ(tcpFrames[frameNo], jpeg);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// Three JPEGs with different sizes and colours make every file distinct. Each reassembled frame
// must equal one of the files byte for byte.
TEST(ImageServer, SendsTheFilesOfAJpegFolderInNameOrder) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::ScratchDir scratch;
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        QImage image(200 + i * 100, 100, QImage::Format_RGB888);
        image.fill(QColor(i * 100, 50, 200));
        const std::string path = (scratch / ("frame" + std::to_string(i) + ".jpg")).string();
        ASSERT_TRUE(image.save(QString::fromStdString(path), "JPG"));
        files.push_back(vxtest::ReadFile(path));
    }
    vxtest::VxDevice device(
        ImageOptions({"--jpeg-dir", scratch.Path().string(), "--fps", "100", "--transport", "tcp"}));
    Socket tcp(ConnectTcp(device.ImagePort()));
    Reassembly reassembly;
    for (const Packet& packet : ReadTcp(tcp.Get(), 60))
        reassembly.Add(packet);
    ASSERT_GE(reassembly.frames.size(), 4u);
    // The stream may start at any file. From there frame i must be files[(first + i) % 3], so with
    // first = 2 the order is 2, 0, 1, 2, ...
    const size_t first = std::find(files.begin(), files.end(), reassembly.frames[0].second) - files.begin();
    ASSERT_LT(first, files.size());
    for (size_t i = 0; i < reassembly.frames.size(); ++i)
        EXPECT_EQ(reassembly.frames[i].second, files[(first + i) % files.size()]) << i;
}

// Each fault gets a fresh device. Its check looks at the raw packets for the fault's mark and at
// the reassembly for frames that still complete.
TEST(ImageServer, StreamFaultsShowInTheStream) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    struct Case {
        std::string fault;
        std::function<void(const std::vector<Packet>&, const Reassembly&)> check;
    };
    const Case cases[] = {
        {"shuffle-fragments",
         [](const std::vector<Packet>& packets, const Reassembly& reassembly) {
             bool outOfOrder = false;
             for (size_t i = 1; i < packets.size(); ++i)
                 outOfOrder |= packets[i].frameNo == packets[i - 1].frameNo &&
                               packets[i].fragmentIndex < packets[i - 1].fragmentIndex;
             EXPECT_TRUE(outOfOrder);
             EXPECT_GE(reassembly.frames.size(), 3u);
         }},
        {"duplicate-fragments",
         [](const std::vector<Packet>&, const Reassembly& reassembly) {
             EXPECT_GT(reassembly.duplicates, 0);
             EXPECT_GE(reassembly.frames.size(), 3u);
         }},
        {"drop-fragments",
         [](const std::vector<Packet>&, const Reassembly& reassembly) {
             std::set<int> completed;
             for (const auto& [frameNo, jpeg] : reassembly.frames)
                 completed.insert(frameNo);
             for (int frameNo : completed)
                 EXPECT_NE(frameNo % 5, 0) << "every fifth frame misses its last fragment";
             EXPECT_GE(completed.size(), 3u);
         }},
        {"interleave-frames",
         [](const std::vector<Packet>& packets, const Reassembly& reassembly) {
             int switches = 0;
             for (size_t i = 1; i < packets.size(); ++i)
                 switches += packets[i].frameNo != packets[i - 1].frameNo;
             // More than half of the neighbouring packet pairs must belong to different frames.
             EXPECT_GT(switches, static_cast<int>(packets.size()) / 2) << "frames alternate packet by packet";
             EXPECT_GE(reassembly.frames.size(), 3u);
         }},
        {"oversize-total",
         [](const std::vector<Packet>& packets, const Reassembly& reassembly) {
             // 5242881 is one byte above the 5 MiB limit of 5242880, so Add must ignore such
             // packets.
             EXPECT_TRUE(std::any_of(packets.begin(), packets.end(),
                                     [](const Packet& packet) { return packet.totalSize == 5242881; }));
             EXPECT_GT(reassembly.ignored, 0);
             EXPECT_GE(reassembly.frames.size(), 3u);
         }},
        {"bad-length",
         [](const std::vector<Packet>& packets, const Reassembly& reassembly) {
             std::set<int> lengths;
             for (const Packet& packet : packets)
                 lengths.insert(packet.length);
             // Length 4 is below the 12-byte header and 1400 is above kPacket. Both fail Add's
             // length check.
             EXPECT_TRUE(lengths.count(4) && lengths.count(1400));
             EXPECT_GE(reassembly.frames.size(), 3u);
         }},
        {"foreign-type",
         [](const std::vector<Packet>& packets, const Reassembly& reassembly) {
             // Add accepts type 1 only, so type-2 packets are ignored.
             EXPECT_TRUE(std::any_of(packets.begin(), packets.end(),
                                     [](const Packet& packet) { return packet.type == 2; }));
             EXPECT_GT(reassembly.ignored, 0);
             EXPECT_GE(reassembly.frames.size(), 3u);
         }},
    };
    for (const Case& c : cases) {
        // Labels every failure in this iteration with the fault's name. The device is destroyed at
        // the end of each iteration.
        SCOPED_TRACE(c.fault);
        vxtest::VxDevice device(
            ImageOptions({"--pattern", "320x240", "--fps", "100", "--transport", "tcp"}, {c.fault}));
        Socket tcp(ConnectTcp(device.ImagePort()));
        const std::vector<Packet> packets = ReadTcp(tcp.Get(), 150);
        Reassembly reassembly;
        for (const Packet& packet : packets)
            reassembly.Add(packet);
        c.check(packets, reassembly);
    }
}

// With this fault the group gets datagrams of 1000 bytes, of 0 bytes and of full kPacket size,
// while every TCP packet keeps type 1.
TEST(ImageServer, ShortDatagramsGoOnlyToTheGroup) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device(
        ImageOptions({"--pattern", "64x48", "--fps", "100", "--transport", "both"}, {"short-datagrams"}));
    Socket group(JoinGroup());
    Socket tcp(ConnectTcp(device.ImagePort()));
    std::multiset<size_t> sizes;
    for (const Packet& datagram : ReadDatagrams(group.Get(), 30))
        sizes.insert(datagram.bytes.size());
    EXPECT_GT(sizes.count(1000), 0u);
    EXPECT_GT(sizes.count(0), 0u);
    EXPECT_GT(sizes.count(kPacket), 0u);
    for (const Packet& packet : ReadTcp(tcp.Get(), 30))
        EXPECT_EQ(packet.type, 1) << "the TCP stream stays whole packets";
}

// close-after=3 makes the device end each connection after 3 whole frames. A count of 10000 is
// never reached, so ReadTcp stops only at the end of the stream. The second connection shows that
// the limit counts per connection.
TEST(ImageServer, ClosesEachConnectionAfterItsFrames) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::VxDevice device(
        ImageOptions({"--pattern", "320x240", "--fps", "100", "--transport", "tcp"}, {"close-after=3"}));
    for (int connection = 0; connection < 2; ++connection) {
        Socket tcp(ConnectTcp(device.ImagePort()));
        bool ended = false;
        Reassembly reassembly;
        for (const Packet& packet : ReadTcp(tcp.Get(), 10000, &ended))
            reassembly.Add(packet);
        EXPECT_TRUE(ended);
        EXPECT_EQ(reassembly.frames.size(), 3u) << "connection " << connection;
        // No fragment of a fourth frame may be left waiting when the stream ends.
        EXPECT_TRUE(reassembly.partials.empty()) << "no frame is cut off";
    }
}

} // namespace
} // namespace vxsimtest
