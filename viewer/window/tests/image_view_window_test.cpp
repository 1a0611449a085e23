#include "platform/gdi/device_context.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/gdi/window.h"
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
#include <unistd.h>

namespace viewer {
namespace {

using gditest::PumpFor;
using gditest::PumpUntil;
using testing::FramePackets;
using testing::ReadJpeg;
using namespace std::chrono_literals;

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
    return image.pixelColor(10, 10).blue() > 160 && image.pixelColor(100, 80).red() > 160;
}

bool ShowsNoPicture(ImageViewWindow& control) {
    return Drawn(control).pixelColor(10, 10) == QColor(Qt::gray);
}

ReceivedFrame* FrameOf(const std::vector<std::uint8_t>& jpeg) {
    auto* frame = new ReceivedFrame;
    frame->data = std::make_unique<std::uint8_t[]>(jpeg.size());
    std::copy(jpeg.begin(), jpeg.end(), frame->data.get());
    frame->size = static_cast<std::uint32_t>(jpeg.size());
    return frame;
}

class ImageServer {
public:
    explicit ImageServer(std::uint16_t port) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
    }
    ~ImageServer() {
        Drop();
        ::close(listener_);
    }
    bool Accept() {
        pollfd poll{listener_, POLLIN, 0};
        if (::poll(&poll, 1, 5000) != 1)
            return false;
        connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return connection_ >= 0;
    }
    void Send(std::uint8_t frameNo, const std::vector<std::uint8_t>& jpeg) {
        for (const auto& packet : FramePackets(frameNo, jpeg))
            ASSERT_EQ(::send(connection_, packet.data(), packet.size(), MSG_NOSIGNAL), 1292);
    }
    void Drop() {
        if (connection_ >= 0)
            ::close(connection_);
        connection_ = -1;
    }

private:
    int listener_ = -1;
    int connection_ = -1;
};

TEST(ImageViewWindow, BeforeItsWindowExistsItShowsConnecting) {
    ImageViewWindow control;
    EXPECT_EQ(control.properties().serverAddress, u"127.0.0.1");
    EXPECT_EQ(control.properties().serverPort, 10001);
    EXPECT_EQ(control.properties().multicastAddress, u"224.0.0.1");
    EXPECT_EQ(control.properties().recvPort, 10002);
    EXPECT_EQ(control.fpsAverage(), 10);
    EXPECT_EQ(control.receiverState(), kConnecting);
    const QImage image = Drawn(control);
    bool ink = false;
    for (int x = 0; x < 128 && !ink; ++x)
        ink = image.pixelColor(x, 45).lightness() < 60;
    EXPECT_TRUE(ink); // the state text on its baseline at the centre
}

TEST(ImageViewWindow, FPSAverageKeepsWhatWasSetEvenWithoutRings) {
    ImageViewWindow control;
    for (const std::int32_t n : {5, 0, -3, 1}) {
        EXPECT_TRUE(control.SetFPSAverage(n));
        EXPECT_EQ(control.fpsAverage(), n);
    }
}

class ImageViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        control.properties().serverPort = 10101;
        control.properties().recvPort = 10102;
    }
    ImageViewWindow control;
};

TEST_F(ImageViewWindowTest, ShowsFramesFromTheServerAndClearsThemWhenItGoes) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    ASSERT_NE(control.Create(nullptr, kPosition), nullptr);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return control.receiverState() == kConnected; }));
    EXPECT_TRUE(ShowsNoPicture(control));

    server.Send(1, ReadJpeg("colour_64x48.jpg"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsColourPicture(control); }));

    server.Drop();
    EXPECT_TRUE(PumpUntil([&] { return ShowsNoPicture(control); })); // code 7 cleared it
    ASSERT_TRUE(server.Accept());                                    // the next connection cycle
    EXPECT_TRUE(PumpUntil([&] { return control.receiverState() == kConnected; }));
    control.Destroy();
}

TEST_F(ImageViewWindowTest, OnlyTheNewestOfTheQueuedFramesIsShown) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    const gdi::HWND window = control.Create(nullptr, kPosition);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(PumpUntil([&] { return control.receiverState() == kConnected; }));
    // Both arrive before either is handled; the grey one is dropped unseen.
    ASSERT_TRUE(gdi::PostMessage(window, WM_FRAME_READY, 0,
                                 reinterpret_cast<gdi::LPARAM>(FrameOf(ReadJpeg("grey_32x16.jpg")))));
    ASSERT_TRUE(gdi::PostMessage(window, WM_FRAME_READY, 0,
                                 reinterpret_cast<gdi::LPARAM>(FrameOf(ReadJpeg("colour_64x48.jpg")))));
    PumpFor(100ms);
    EXPECT_TRUE(ShowsColourPicture(control));
}

TEST_F(ImageViewWindowTest, FramesStillQueuedWhenTheWindowGoesAreFreed) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    const gdi::HWND window = control.Create(nullptr, kPosition);
    for (int i = 0; i < 3; ++i)
        gdi::PostMessage(window, WM_FRAME_READY, 0,
                         reinterpret_cast<gdi::LPARAM>(FrameOf(ReadJpeg("colour_64x48.jpg"))));
    control.Destroy(); // the sanitizer build reports any frame left behind
    EXPECT_FALSE(gdi::IsWindow(window));
    EXPECT_TRUE(ShowsNoPicture(control));
}

TEST_F(ImageViewWindowTest, EachActivationConnectsWithTheAddressCurrentThen) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    ImageServer server(10101);
    control.properties().serverAddress = u"localhost"; // never resolved: no connection
    control.Create(nullptr, kPosition);
    PumpFor(300ms);
    EXPECT_EQ(control.receiverState(), kConnecting);

    control.properties().serverAddress = u"127.0.0.1"; // stored only
    PumpFor(600ms);
    EXPECT_EQ(control.receiverState(), kConnecting);

    control.Create(nullptr, kPosition); // a new activation
    EXPECT_TRUE(server.Accept());
    EXPECT_TRUE(PumpUntil([&] { return control.receiverState() == kConnected; }));
}

} // namespace
} // namespace viewer
