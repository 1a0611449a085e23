/*
 * Tests ImageViewWindow's reception, decoding and drawing against three sources: a small loopback
 * TCP server built here, multicast datagrams sent to the group, and frames posted straight to the
 * window as WM_FRAME_READY messages. Each test sets ports before Create, pumps the UI thread's
 * messages until ReceiverState or the drawn pixels show the expected result, and then destroys the
 * window. Drawn renders the control into a 128 x 96 image filled with grey first, so grey at a
 * point means nothing was drawn there. Tests that open sockets first require their own network
 * namespace, so fixed ports and the multicast route can be changed freely.
 */
#include "platform/gdi/device_context.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/gdi/window.h"
#include "platform/posix/owned_fd.h"
#include "tests/support/loopback.h"
#include "tests/support/netns.h"
#include "viewer/display/tests/jpeg_files.h"
#include "viewer/receiver/received_frame.h"
#include "viewer/receiver/tests/packet_builder.h"
#include "viewer/receiver/viewer_messages.h"
#include "viewer/window/image_view_window.h"

#include <QImage>
#include <QPainter>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

namespace viewer {
namespace {

using gditest::PumpFor;
using gditest::PumpUntil;
using testing::FramePackets;
using testing::ReadJpeg;
using namespace std::chrono_literals;

// Used as both the window's position and the drawing bounds. At 128 x 96 it is twice 64 x 48, so
// that picture is drawn scaled by two.
constexpr gdi::RECT kPosition{0, 0, 128, 96};

// What the control draws into a 128 x 96 image.
QImage Drawn(ImageViewWindow& control) {
    QImage image(128, 96, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    gdi::DeviceContext dc(painter);
    control.Draw(&dc, kPosition);
    return image;
}

// colour_64x48.jpg drawn at 128 x 96: top-left quadrant blue, the rest red.
bool ShowsColourPicture(ImageViewWindow& control) {
    const QImage image = Drawn(control);
    // At double size, (10, 10) falls in the blue top-left quadrant and (100, 80) in the red part.
    // The 160 thresholds allow for JPEG and scaling error.
    return image.pixelColor(10, 10).blue() > 160 && image.pixelColor(100, 80).red() > 160;
}

bool ShowsNoPicture(ImageViewWindow& control) {
    // Only one pixel is checked. The grey fill surviving at (10, 10) means no picture covered that
    // corner.
    return Drawn(control).pixelColor(10, 10) == QColor(Qt::gray);
}

// Builds the frame on the heap, as a receiver would before posting it. The tests pass the raw
// pointer as the message's LPARAM and never delete it, relying on the window to free it.
ReceivedFrame* FrameOf(const std::vector<std::uint8_t>& jpeg) {
    auto* frame = new ReceivedFrame;
    frame->data = std::make_unique<std::uint8_t[]>(jpeg.size());
    std::copy(jpeg.begin(), jpeg.end(), frame->data.get());
    frame->size = static_cast<std::uint32_t>(jpeg.size());
    return frame;
}

// Stands in for the device's image server: one listening socket on loopback and one current
// connection that frames are written to.
class ImageServer {
public:
    explicit ImageServer(std::uint16_t port) {
        listener_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        ::setsockopt(listener_.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_.Get(), 4), 0);
    }
    // The next connection, within `timeoutMs`.
    bool Accept(int timeoutMs = 5000) {
        // With a timeout of 0, Accept only checks whether a connection is already waiting. The
        // last-connection test relies on this to prove that no second connection was made.
        pollfd poll{listener_.Get(), POLLIN, 0};
        if (::poll(&poll, 1, timeoutMs) != 1)
            return false;
        // The connection before stays open until the server goes: its control keeps its stream.
        if (connection_)
            earlier_.push_back(std::move(connection_));
        connection_.Reset(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        return static_cast<bool>(connection_);
    }
    void Send(std::uint8_t frameNo, const std::vector<std::uint8_t>& jpeg) {
        SendPackets(FramePackets(frameNo, jpeg));
    }
    // Each send must push a whole 1292-byte packet in one call, otherwise the test fails.
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    void SendPackets(const std::vector<testing::Packet>& packets) {
        for (const auto& packet : packets)
            ASSERT_EQ(::send(connection_.Get(), packet.data(), packet.size(), MSG_NOSIGNAL), 1292);
    }
    // Closes only the current connection, so the control sees its stream end. The listener stays
    // up for the reconnect.
    void Drop() { connection_.Reset(); }

private:
    vx::posix::OwnedFd listener_;
    vx::posix::OwnedFd connection_;
    // Keeps replaced connections open, so a control whose connection was superseded does not see
    // its stream close.
    std::vector<vx::posix::OwnedFd> earlier_;
};

TEST(ImageViewWindow, BeforeItsWindowExistsItShowsConnecting) {
    ImageViewWindow control;
    EXPECT_EQ(control.Properties().serverAddress, u"127.0.0.1");
    EXPECT_EQ(control.Properties().serverPort, 10001);
    EXPECT_EQ(control.Properties().multicastAddress, u"224.0.0.1");
    EXPECT_EQ(control.Properties().recvPort, 10002);
    EXPECT_EQ(control.FpsAverage(), 10);
    EXPECT_EQ(control.ReceiverState(), kConnecting);
    const QImage image = Drawn(control);
    bool ink = false;
    // Row 45 lies at the vertical centre of 96 rows. A pixel with lightness below 60 is taken as
    // text ink against the grey.
    for (int x = 0; x < 128 && !ink; ++x)
        ink = image.pixelColor(x, 45).lightness() < 60;
    EXPECT_TRUE(ink); // the state text on its baseline at the centre
}

TEST(ImageViewWindow, FPSAverageKeepsWhatWasSetEvenWithoutRings) {
    ImageViewWindow control;
    // The values include 0, a negative number and INT32_MAX. The header caps the rings at 65536
    // and makes none below 1, but FpsAverage must still return exactly what was set.
    for (const std::int32_t n : {5, 0, -3, 1, INT32_MAX}) {
        control.SetFPSAverage(n);
        EXPECT_EQ(control.FpsAverage(), n);
    }
}

class ImageViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test body and so before Create, which is the only point where
        // ports are read. This lets each test use its own ports, 10101 and 10102, rather than the
        // defaults.
        control_.Properties().serverPort = 10101;
        control_.Properties().recvPort = 10102;
    }
    ImageViewWindow control_;
};

TEST_F(ImageViewWindowTest, ShowsFramesFromTheServerAndClearsThemWhenItGoes) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    ASSERT_NE(control_.Create(nullptr, kPosition), nullptr);
    ASSERT_TRUE(server.Accept());
    // ReceiverState only changes when the window handles the receiver's messages, so pumping is
    // needed before it can read kConnected.
    ASSERT_TRUE(PumpUntil([&] { return control_.ReceiverState() == kConnected; }));
    // Connected with no frame yet: nothing drawn, so the grey still shows.
    EXPECT_TRUE(ShowsNoPicture(control_));

    server.Send(1, ReadJpeg("colour_64x48.jpg"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsColourPicture(control_); }));

    server.Drop();
    EXPECT_TRUE(PumpUntil([&] { return ShowsNoPicture(control_); })); // code 7 cleared it
    // The receiver starts a new connection cycle after the drop. Accept takes the new connection,
    // and the earlier slot is empty because Drop reset it.
    ASSERT_TRUE(server.Accept());                                     // the next connection cycle
    EXPECT_TRUE(PumpUntil([&] { return control_.ReceiverState() == kConnected; }));
    control_.Destroy();
}

TEST_F(ImageViewWindowTest, OnlyTheNewestOfTheQueuedFramesIsShown) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    const gdi::HWND window = control_.Create(nullptr, kPosition);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return control_.ReceiverState() == kConnected; }));
    // Both arrive before either is handled; the grey one is dropped unseen.
    ASSERT_TRUE(gdi::PostMessage(window, WM_FRAME_READY, 0,
                                 reinterpret_cast<gdi::LPARAM>(FrameOf(ReadJpeg("grey_32x16.jpg")))));
    // Both messages are posted with no pumping in between, so both sit in the queue when the
    // window handles the first.
    ASSERT_TRUE(gdi::PostMessage(window, WM_FRAME_READY, 0,
                                 reinterpret_cast<gdi::LPARAM>(FrameOf(ReadJpeg("colour_64x48.jpg")))));
    // Waits a fixed time rather than using PumpUntil, because the colour picture would satisfy a
    // PumpUntil condition even if the grey one had been drawn first.
    PumpFor(100ms);
    EXPECT_TRUE(ShowsColourPicture(control_));
}

TEST_F(ImageViewWindowTest, FramesStillQueuedWhenTheWindowGoesAreFreed) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    const gdi::HWND window = control_.Create(nullptr, kPosition);
    // Nothing is pumped after posting, so all three frames are still queued when Destroy runs.
    for (int i = 0; i < 3; ++i)
        gdi::PostMessage(window, WM_FRAME_READY, 0,
                         reinterpret_cast<gdi::LPARAM>(FrameOf(ReadJpeg("colour_64x48.jpg"))));
    control_.Destroy(); // the sanitizer build reports any frame left behind
    EXPECT_FALSE(gdi::IsWindow(window));
    // Once the window is gone, Draw shows no picture either.
    EXPECT_TRUE(ShowsNoPicture(control_));
}

TEST_F(ImageViewWindowTest, EachActivationConnectsWithTheAddressCurrentThen) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    control_.Properties().serverAddress = u"localhost"; // never resolved: no connection
    control_.Create(nullptr, kPosition);
    PumpFor(300ms);
    EXPECT_EQ(control_.ReceiverState(), kConnecting);

    control_.Properties().serverAddress = u"127.0.0.1"; // stored only
    // The receiver keeps using the address it read at creation, so the state stays at connecting.
    PumpFor(600ms);
    EXPECT_EQ(control_.ReceiverState(), kConnecting);

    // Creating again stops the first window's receiver and starts one that reads 127.0.0.1. The
    // test ends without Destroy, leaving that to the destructor.
    control_.Create(nullptr, kPosition); // a new activation
    EXPECT_TRUE(server.Accept());
    EXPECT_TRUE(PumpUntil([&] { return control_.ReceiverState() == kConnected; }));
}

TEST_F(ImageViewWindowTest, DestroyDuringAHungConnectReturnsAtOnce) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::HungListener hung(10101);
    control_.Create(nullptr, kPosition);
    // With HungListener on 10101, the receiver's connect is expected not to complete during this
    // wait.
    PumpFor(300ms); // the receiver is inside connect now
    const auto start = std::chrono::steady_clock::now();
    control_.Destroy();
    // The connect alone would hold it for its 21 s time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // No connect completed, so no later state code reached the window.
    EXPECT_EQ(control_.ReceiverState(), kConnecting);
}

// The device's frames as datagrams from `source` to the group the control joins (224.0.0.1:10102).
void MulticastFrame(std::uint8_t frameNo, const std::vector<std::uint8_t>& jpeg,
                    const char* source = "127.0.0.1") {
    // Each of FramePackets' packets is sent to the group as one datagram from the given local
    // address.
    for (const auto& packet : FramePackets(frameNo, jpeg))
        ASSERT_TRUE(vxtest::SendToGroup(packet.data(), packet.size(), "224.0.0.1", 10102, source));
}

// A line of dark text ink across the centre of the 128 x 96 drawing, where the state text goes.
bool ShowsStateText(ImageViewWindow& control) {
    const QImage image = Drawn(control);
    // Rows 36 to 50 form a band around the centre row 48. Lightness below 40 is darker than JPEG
    // colours or the grey fill.
    for (int y = 36; y <= 50; ++y)
        for (int x = 0; x < 128; ++x)
            if (image.pixelColor(x, y).lightness() < 40)
                return true;
    return false;
}

TEST_F(ImageViewWindowTest, AGroupThatIsNotMulticastKeepsTheTcpPictureOnOneConnection) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    control_.Properties().multicastAddress = u"127.0.0.1";
    control_.Create(nullptr, kPosition);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return control_.ReceiverState() == kMulticastError; }));
    EXPECT_TRUE(ShowsStateText(control_)) << "no frame yet: the failure is shown";

    server.Send(1, ReadJpeg("colour_64x48.jpg"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsColourPicture(control_); }));
    PumpFor(2500ms); // two retries of the datagram side
    EXPECT_TRUE(ShowsColourPicture(control_));
    EXPECT_FALSE(ShowsStateText(control_)) << "frames arrive: nothing over the picture";
    // Accept(0) does not wait. False here means the datagram side's retries never opened another
    // TCP connection.
    EXPECT_FALSE(server.Accept(0)) << "a second connection";
    control_.Destroy();
}

TEST_F(ImageViewWindowTest, WithoutAMulticastRouteBothStreamsAreDrawn) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::WithoutMulticastRoute noRoute;
    // Removed confirms the route is really gone, so the test checks a real case rather than
    // passing trivially.
    ASSERT_TRUE(noRoute.Removed());
    ImageServer server(10101);
    control_.Create(nullptr, kPosition);
    ASSERT_TRUE(server.Accept());
    server.Send(1, ReadJpeg("colour_64x48.jpg"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsColourPicture(control_); }));
    EXPECT_EQ(control_.ReceiverState(), kConnected);

    // The grey frame arrives over TCP and replaces the colour one. The colour frame that follows
    // can then only come from the multicast group.
    server.Send(2, ReadJpeg("grey_32x16.jpg"));
    EXPECT_TRUE(PumpUntil([&] { return !ShowsColourPicture(control_); }));
    MulticastFrame(3, ReadJpeg("colour_64x48.jpg"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsColourPicture(control_); })) << "the group's frame";
    control_.Destroy();
}

TEST_F(ImageViewWindowTest, DatagramsFromAnotherAddressAreNotDrawn) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    control_.Create(nullptr, kPosition);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return control_.ReceiverState() == kConnected; }));
    // Gives the receiver time to join the group first, since datagrams sent before the join would
    // be lost anyway.
    PumpFor(200ms); // joined
    MulticastFrame(1, ReadJpeg("colour_64x48.jpg"), "127.0.0.2");
    PumpFor(300ms);
    EXPECT_TRUE(ShowsNoPicture(control_));
    MulticastFrame(2, ReadJpeg("colour_64x48.jpg"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsColourPicture(control_); }));
    control_.Destroy();
}

TEST_F(ImageViewWindowTest, AFrameWithAHoleIsNotDecoded) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    control_.Create(nullptr, kPosition);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return control_.ReceiverState() == kConnected; }));
    // 4650 bytes as 1280 + 810 + 1280 + 1280: the byte count adds up, but 470 bytes of the second
    // fragment's place never came.
    const std::vector<std::uint8_t> jpeg = ReadJpeg("scene_160x120.jpg");
    ASSERT_EQ(jpeg.size(), 4650u);
    const auto total = static_cast<std::uint32_t>(jpeg.size());
    std::vector<testing::Packet> packets;
    for (const std::uint32_t index : {0u, 1u, 2u, 3u}) {
        // Fragment 1 carries only 810 bytes. The others take min(1280, 4650 - index * 1280): 1280
        // for index 0 and 2, and 4650 - 3840 = 810 for index 3.
        const std::size_t size = index == 1 ? 810 : std::min<std::size_t>(1280, jpeg.size() - index * 1280);
        // The header values are 1, the total of 4650 and the fragment index. Each fragment's data
        // starts at index * 1280 in the JPEG.
        testing::Packet packet = testing::MakePacket({1, total, index}, jpeg.data() + index * 1280, size);
        if (index == 3) {
            // The first two bytes hold the packet length low byte first. Writing 1292 makes
            // fragment 3 claim 1280 bytes, so the claimed sizes add up to 4650 even though part of
            // fragment 1 is missing.
            packet[0] = 1292 & 0xFF; // and the last claims a whole 1280 bytes
            packet[1] = 1292 >> 8;
        }
        packets.push_back(packet);
    }
    server.SendPackets(packets);
    PumpFor(300ms);
    EXPECT_TRUE(ShowsNoPicture(control_));
    // The same JPEG sent whole as frame 2 is drawn, so the earlier failure came from the hole and
    // not from the data.
    server.Send(2, jpeg);
    EXPECT_TRUE(PumpUntil([&] { return !ShowsNoPicture(control_); }));
    control_.Destroy();
}

TEST(ImageViewWindows, TwoOnOnePcBothDrawTheMulticastPicture) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    // There is no fixture here, so each control is given its ports itself. Both join the same
    // group on 10102 and each has its own TCP connection.
    ImageViewWindow controls[2];
    for (ImageViewWindow& control : controls) {
        control.Properties().serverPort = 10101;
        control.Properties().recvPort = 10102;
        control.Create(nullptr, kPosition);
        // Accepting the second control's connection moves the first into earlier_, which keeps the
        // first control's stream open.
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(PumpUntil([&] { return control.ReceiverState() == kConnected; }));
    }
    PumpFor(200ms); // both joined
    MulticastFrame(1, ReadJpeg("colour_64x48.jpg"));
    EXPECT_TRUE(
        PumpUntil([&] { return ShowsColourPicture(controls[0]) && ShowsColourPicture(controls[1]); }));
    for (ImageViewWindow& control : controls)
        control.Destroy();
}

} // namespace
} // namespace viewer
