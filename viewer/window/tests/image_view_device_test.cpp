// The control's window against the simulated device: the JPEG the device serves is what it shows.

#include "platform/gdi/device_context.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "tests/support/netns.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/vxdevice.h"
#include "viewer/display/tests/jpeg_files.h"
#include "viewer/receiver/viewer_messages.h"
#include "viewer/window/image_view_window.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace viewer {
namespace {

using gditest::PumpUntil;
using testing::DecodeReference;
using testing::ReadJpeg;

// The control drawn at the picture's own size (so BitBlt, unscaled) into an image.
QImage DrawnAtPictureSize(ImageViewWindow& control) {
    // The image matches both the bounds passed to Draw and the picture's own 64 x 48 size, so each
    // pixel can be compared with Reference one to one. The grey fill shows wherever nothing is
    // drawn.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    gdi::DeviceContext dc(painter);
    control.Draw(&dc, gdi::RECT{0, 0, 64, 48});
    return image;
}

// The served JPEG decoded apart, as an image.
QImage Reference() {
    const testing::ReferenceImage decoded = DecodeReference(ReadJpeg("colour_64x48.jpg"));
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The decoded pixels are packed at three bytes per pixel, row after row, so pixel (x,
            // y) starts at (y * 64 + x) * 3. For example, (1, 1) starts at byte 195. The bytes are
            // read in order as red, green and blue.
            const std::uint8_t* pixel = decoded.pixels.data() + (y * 64 + x) * 3;
            image.setPixelColor(x, y, QColor(pixel[0], pixel[1], pixel[2]));
        }
    }
    return image;
}

TEST(ImageViewWindowAgainstDevice, ShowsTheServedFrameOverEachTransport) {
    VX_REQUIRE_OWN_NETWORK_NAMESPACE();
    vxtest::ScratchDir folder;
    const std::vector<std::uint8_t> jpeg = ReadJpeg("colour_64x48.jpg");
    vxtest::WriteFile(folder / "frame.jpg",
                      std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    const QImage expected = Reference();

    // The whole setup runs once for each transport. SCOPED_TRACE adds the transport's name to any
    // failure inside the loop.
    for (const char* transport : {"tcp", "udp"}) {
        SCOPED_TRACE(transport);
        vxtest::VxDeviceOptions options;
        options.imageServer = true;
        options.extraArguments = {"--transport",          transport, "--jpeg-dir",
                                  folder.Path().string(), "--fps",   "30"};
        // A new device is started on each pass and stops at the end of the loop body.
        vxtest::VxDevice device(options);

        ImageViewWindow control;
        // The control must connect to the device's image port rather than its default 10001. The
        // cast keeps the port's 16 bits.
        control.Properties().serverPort = static_cast<std::int16_t>(device.ImagePort());
        control.Create(nullptr, gdi::RECT{0, 0, 64, 48});
        // PumpUntil keeps handling messages until the drawing equals the reference, so the test
        // waits for a real frame to arrive and be decoded rather than for a fixed time.
        EXPECT_TRUE(PumpUntil([&] { return DrawnAtPictureSize(control) == expected; }));
        EXPECT_EQ(control.ReceiverState(), kConnected);
        control.Destroy();
    }
}

} // namespace
} // namespace viewer
