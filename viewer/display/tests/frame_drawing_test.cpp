/*
 * Checks the drawing side: FitPicture's box arithmetic, including NaN and huge drawArea values,
 * and the state text for each receiver code. A fixture draws a 4 x 2 picture into a Qt image
 * through a gdi::DeviceContext over a QPainter. It checks where the picture, the state text and
 * the overlay lines land.
 */
#include "viewer/display/frame_drawing.h"
#include "viewer/display/viewer_strings.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace viewer {
namespace {

TEST(FitPicture, BoxAndAspectRule) {
    struct Case {
        const char* name;
        gdi::RECT bounds;
        float drawArea;
        std::int32_t width, height;
        PictureBox expected;
    };
    // The cases show the box as drawArea times the bounds, centred, with the picture keeping its
    // aspect at the box's top-left. For example, 101 x 75 at half area gives a 50 x 37 box at (25,
    // 19), with the fractions cut off.
    const Case cases[] = {
        {"stretched to fill", {0, 0, 800, 600}, 1.0f, 640, 480, {0, 0, 800, 600, false}},
        {"wider bounds: 200 pixels on the right stay",
         {0, 0, 1000, 600},
         1.0f,
         640,
         480,
         {0, 0, 800, 600, false}},
        {"taller bounds: at the top of the box", {0, 0, 800, 1000}, 1.0f, 640, 480, {0, 0, 800, 600, false}},
        {"own size: copied", {0, 0, 640, 480}, 1.0f, 640, 480, {0, 0, 640, 480, true}},
        {"half the area, centred", {0, 0, 800, 600}, 0.5f, 640, 480, {200, 150, 400, 300, false}},
        {"bounds not at the origin", {10, 20, 810, 620}, 0.5f, 640, 480, {210, 170, 400, 300, false}},
        {"no picture: the box", {0, 0, 800, 600}, 0.5f, 0, 0, {200, 150, 400, 300, false}},
        {"odd sizes truncate", {0, 0, 101, 75}, 0.5f, 640, 480, {25, 19, 50, 37, false}},
    };
    for (const Case& c : cases) {
        const PictureBox box = FitPicture(c.bounds, c.drawArea, c.width, c.height);
        EXPECT_EQ(box.x0, c.expected.x0) << c.name;
        EXPECT_EQ(box.y0, c.expected.y0) << c.name;
        EXPECT_EQ(box.dw, c.expected.dw) << c.name;
        EXPECT_EQ(box.dh, c.expected.dh) << c.name;
        EXPECT_EQ(box.unscaled, c.expected.unscaled) << c.name;
    }
}

// NaN gives a zero-sized box. For the other values, only whether the width is positive is checked
// against the sign of the area.
TEST(FitPicture, DrawAreaBeyondAnyPixelCountStaysDefined) {
    // Checked by the undefined-behaviour sanitizer: no float to int conversion overflows.
    const PictureBox nan =
        FitPicture(gdi::RECT{0, 0, 800, 600}, std::numeric_limits<float>::quiet_NaN(), 640, 480);
    EXPECT_EQ(nan.dw, 0);
    EXPECT_EQ(nan.dh, 0);
    for (const float area : {1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
        const PictureBox box = FitPicture(gdi::RECT{0, 0, 800, 600}, area, 640, 480);
        EXPECT_EQ(box.dw > 0, area > 0) << area;
    }
}

TEST(StateText, TextsForEveryCode) {
    struct Case {
        std::int32_t code;
        bool hasPicture;
        const char* expected;
    };
    // Code 0 shows its waiting text only while there is no picture. The codes -1 and 8 give an
    // empty string and a length of 0.
    const Case cases[] = {
        {0, false, "New Image Receive Wait"},
        {0, true, ""},
        {1, true, "Connecting Server"},
        {2, false, "Socket Create Error"},
        {3, false, "Socket Create Error(UDP)"},
        {4, false, "UDP bind Error"},
        {5, false, "Multicast Setting Error"},
        {6, false, "Receive Error(UDP)"},
        {7, false, "Receive Error"},
        {8, false, ""},
        {-1, false, ""},
    };
    for (const Case& c : cases) {
        char text[256];
        EXPECT_EQ(LoadStateText(c.code, c.hasPicture, text), static_cast<int>(std::strlen(c.expected)));
        EXPECT_STREQ(text, c.expected) << c.code;
    }
}

// A 4 x 2 picture: top row blue, bottom row red.
class DrawnPicture : public ::testing::Test {
protected:
    void SetUp() override {
        picture_.CreateMemoryDC();
        // Fills a back DIB by hand and shows it, which gives a known picture without decoding a
        // JPEG.
        std::uint8_t* rows = picture_.PrepareBack(4, 2);
        ASSERT_NE(rows, nullptr);
        for (int x = 0; x < 4; ++x) {
            // DIB rows are bottom-up and BGR, so byte 2 of the first row in memory is the bottom
            // row's red.
            rows[x * 3 + 2] = 255;                // bottom row (first in memory): red
            rows[DibStride(4) + x * 3 + 0] = 255; // top row: blue
        }
        picture_.ShowBack();
    }

    QImage Draw(int width, int height, const DrawState& state) {
        QImage target(width, height, QImage::Format_RGB32);
        // The gray fill marks every pixel the drawing leaves untouched.
        target.fill(Qt::gray);
        QPainter painter(&target);
        gdi::DeviceContext dc(painter);
        DrawFrame(&dc, gdi::RECT{0, 0, width, height}, picture_, state);
        return target;
    }

    static bool HasInkNear(const QImage& image, int y) {
        // The blue, red and gray in these images all have a lightness of at least 60, so only
        // darker ink such as text is found.
        for (int row = std::max(0, y - 12); row <= std::min(image.height() - 1, y + 2); ++row) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, row).lightness() < 60)
                    return true;
            }
        }
        return false;
    }

    Picture picture_;
};

TEST_F(DrawnPicture, StretchedIntoTheBoxKeepingItsAspect) {
    DrawState state;
    state.receiverState = 0;
    state.drawArea = 0.5f;
    // At 32 x 32 with half the area, the box is 16 x 16 at (8, 8). The 2:1 picture fills its width
    // at 16 x 8, so each source row is 4 pixels high.
    const QImage shown = Draw(32, 32, state); // box 16 x 16 at (8, 8); picture 16 x 8
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(23, 11), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(8, 12), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(23, 15), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(8, 16), QColor(Qt::gray)); // under the picture, inside the box
    EXPECT_EQ(shown.pixelColor(7, 8), QColor(Qt::gray));
}

TEST_F(DrawnPicture, StateTextOnTopOfThePictureOnlyForAConnectionError) {
    // 400 x 200 bounds: the state text at 100, the TCP line at 180, a datagram failure's line at 160.
    struct Case {
        std::int32_t code;
        bool debugMode;
        bool centre;
        bool aside;
    };
    // Code 7, and code 1 in debug mode, put text at the centre over the picture. Codes 4, 5 and 6
    // draw a line at 160 only in debug mode, and never at the centre.
    const Case cases[] = {
        {0, false, false, false}, {7, false, true, false}, {1, true, true, false},
        {5, false, false, false}, // the TCP stream still delivers: no text over its picture
        {5, true, false, true},   {4, true, false, true},  {6, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        DrawState state;
        state.receiverState = c.code;
        state.debugMode = c.debugMode;
        const QImage shown = Draw(400, 200, state);
        EXPECT_EQ(HasInkNear(shown, 100), c.centre);
        EXPECT_EQ(HasInkNear(shown, 160), c.aside);
    }
}

TEST_F(DrawnPicture, OverlayLinesInDebugMode) {
    DrawState state;
    state.receiverState = 0;
    state.debugMode = true;
    // This is the text Statistics writes for ten frames of 50000 bytes every 100 ms.
    state.statsText = "Recv TCP, Mode 10.0FPS, 3.8Mbps, UnRecvImage=0, SkipImage=0";
    // 400 x 200 bounds, picture 4 x 2: drawn 400 x 200 at (0, 0); lines at 180 and 20.
    const QImage shown = Draw(400, 200, state);
    EXPECT_TRUE(HasInkNear(shown, 180));
    EXPECT_TRUE(HasInkNear(shown, 20));
}

} // namespace
} // namespace viewer
