/*
 * Tests DIB section creation, blits of bottom-up rows onto QImage targets, text alignment, string
 * table lookup and code page conversion. Each drawing test wraps a QPainter on an image in a
 * DeviceContext, draws, then checks single pixels.
 */
#include "platform/gdi/code_page.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/string_table.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Builds a header that CreateDIBSection accepts; callers vary the size or bit count to get headers
// it refuses.
gdi::BITMAPINFO Header(gdi::LONG width, gdi::LONG height, gdi::WORD bitCount = 24) {
    gdi::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = gdi::BI_RGB;
    return info;
}

TEST(CreateDIBSection, RowsArePaddedToFourBytesAndZeroed) {
    const gdi::BITMAPINFO info = Header(642, 3);
    void* bits = nullptr;
    const gdi::HBITMAP bitmap = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // 642 pixels times 3 is 1926 bytes, padded to 1928.
    EXPECT_EQ(bitmap->Stride(), 1928u);
    const auto* bytes = static_cast<const unsigned char*>(bits);
    for (std::size_t i = 0; i < 1928u * 3; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    gdi::DeleteObject(bitmap);
}

TEST(CreateDIBSection, RefusesWhatItCannotHoldWithoutTouchingBits) {
    struct Case {
        const char* name;
        gdi::BITMAPINFO info;
    };
    // The "past 2 GiB" case needs 196500 bytes per row times 65500 rows, which is over the 32-bit
    // limit.
    const Case cases[] = {
        {"32 bits per pixel", Header(4, 4, 32)},
        {"top-down", Header(4, -4)},
        {"zero width", Header(0, 4)},
        {"past 2 GiB", Header(65500, 65500)},
    };
    for (const Case& c : cases) {
        // bits starts non-null so the test can see each refusal clear it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(gdi::CreateDIBSection(nullptr, &c.info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << c.name;
        EXPECT_EQ(bits, nullptr) << c.name;
    }
}

// A 2 x 2 DIB whose bottom row (first in memory) is red and top row blue, stored as B, G, R.
struct TwoRowPicture {
    TwoRowPicture() {
        const gdi::BITMAPINFO info = Header(2, 2);
        void* bits = nullptr;
        bitmap = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
        auto* rows = static_cast<unsigned char*>(bits);
        const unsigned char red[3] = {0, 0, 255};
        const unsigned char blue[3] = {255, 0, 0};
        for (int x = 0; x < 2; ++x) {
            std::memcpy(rows + x * 3, red, 3);
            // Each row is 6 bytes padded to 8, so offset 8 starts the second row in memory, the
            // top row of the picture.
            std::memcpy(rows + 8 + x * 3, blue, 3);
        }
        memory = gdi::CreateCompatibleDC(nullptr);
        // previous is the stock bitmap. The destructor selects it back before deleting the context
        // and the bitmap.
        previous = gdi::SelectObject(memory, bitmap);
    }
    ~TwoRowPicture() {
        gdi::SelectObject(memory, previous);
        gdi::DeleteDC(memory);
        gdi::DeleteObject(bitmap);
    }
    gdi::HBITMAP bitmap;
    gdi::HDC memory;
    gdi::HGDIOBJ previous;
};

TEST(BitBlt, DrawsBottomUpRowsTheRightWayUp) {
    TwoRowPicture picture;
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        gdi::DeviceContext dc(painter);
        // Copies to (1, 1) through (2, 2). The top picture row, blue, must land at y 1 and the red
        // one at y 2.
        ASSERT_TRUE(gdi::BitBlt(&dc, 1, 1, 2, 2, picture.memory, 0, 0, gdi::SRCCOPY));
    }
    EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::red));
    // The pixels around the copied square stay white.
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(3, 3), QColor(Qt::white));
}

TEST(StretchBlt, ColorOnColorRepeatsPixelsWithoutBlending) {
    TwoRowPicture picture;
    QImage target(4, 8, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        gdi::DeviceContext dc(painter);
        // A fresh context reports the default mode when the mode is changed.
        EXPECT_EQ(gdi::SetStretchBltMode(&dc, gdi::COLORONCOLOR), gdi::BLACKONWHITE);
        // Stretches 2 x 2 to 4 x 8, so each source row covers 4 target rows. Without smoothing,
        // rows 3 and 4 meet with no blended colour.
        ASSERT_TRUE(gdi::StretchBlt(&dc, 0, 0, 4, 8, picture.memory, 0, 0, 2, 2, gdi::SRCCOPY));
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(target.pixelColor(x, y), y < 4 ? QColor(Qt::blue) : QColor(Qt::red)) << x << "," << y;
    }
}

TEST(BitBlt, NeedsABitmapSelected) {
    QImage target(4, 4, QImage::Format_RGB32);
    QPainter painter(&target);
    gdi::DeviceContext dc(painter);
    const gdi::HDC memory = gdi::CreateCompatibleDC(nullptr);
    // A fresh memory context holds only the stock bitmap, which Blit refuses.
    EXPECT_FALSE(gdi::BitBlt(&dc, 0, 0, 1, 1, memory, 0, 0, gdi::SRCCOPY));
    gdi::DeleteDC(memory);
}

TEST(TextOutA, CentreBaselineAlignmentPutsTheInkAroundThePoint) {
    QImage target(200, 60, QImage::Format_RGB32);
    target.fill(Qt::gray);
    {
        QPainter painter(&target);
        gdi::DeviceContext dc(painter);
        // The previous alignment returned is the default, top-left.
        EXPECT_EQ(gdi::SetTextAlign(&dc, gdi::TA_BASELINE | gdi::TA_CENTER), gdi::TA_LEFT | gdi::TA_TOP);
        ASSERT_TRUE(gdi::TextOutA(&dc, 100, 40, "HHHH", 4));
    }
    int left = 200, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            // The lightness threshold counts dark anti-aliased pixels as ink.
            if (target.pixelColor(x, y).lightness() >= 100) // anti-aliased ink counts when dark
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, left) << "no text drawn";
    // Centred text must have its ink midpoint within 2 pixels of x 100.
    EXPECT_NEAR((left + right) / 2.0, 100.0, 2.0);
    EXPECT_LE(bottom, 40); // capitals sit on the baseline
    EXPECT_LT(top, 40);
    // The opaque background: white around the text, the gray beyond it.
    EXPECT_EQ(target.pixelColor(left - 1, 40 - 1), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::gray));
}

TEST(LoadStringA, CopiesWhatFitsAndReportsMissingIds) {
    const gdi::StringResource strings[] = {{101, "Connecting Server"}};
    char buffer[8] = "x";
    // An 8-byte buffer takes 7 bytes plus the zero byte.
    EXPECT_EQ(gdi::LoadStringA(strings, 101, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Connect");
    EXPECT_EQ(gdi::LoadStringA(strings, 102, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(CodePage932, FullWidthColonBecomesItsUnicodeCharacter) {
    EXPECT_EQ(gdi::FromCodePage932("g_lqlxj\x81\x46"
                                   "Error"),
              QString::fromUtf8("g_lqlxj\uFF1AError"));
}

} // namespace
