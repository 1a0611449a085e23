/*
 * Works out where a picture goes inside the control's bounds and paints it together with its
 * status text. FitPicture shrinks the bounds by DrawArea, centres that box and fits the picture's
 * aspect ratio into it. DrawFrame calls it under the picture's lock and copies the DIB through the
 * picture's memory DC, then writes the debug overlay and the receiver state text. Arithmetic is
 * widened to 64 bits and clamped back to int, so extreme bounds or DrawArea values stay defined.
 */
#include "viewer/display/frame_drawing.h"

#include "viewer/display/viewer_strings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace viewer {
namespace {

// Truncation toward zero that stays defined for any DrawArea a page may set (huge, NaN).
int TruncateToInt(double value) {
    // Without this, fmin would return the other operand for NaN, and the result would be INT_MAX.
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::fmax(lowest, std::fmin(highest, value)));
}

int ClampToInt(std::int64_t value) {
    constexpr std::int64_t lowest = std::numeric_limits<int>::min();
    constexpr std::int64_t highest = std::numeric_limits<int>::max();
    // Saturates instead of wrapping: a value past either int limit becomes that limit.
    return static_cast<int>(value < lowest ? lowest : value > highest ? highest : value);
}

void DrawText(gdi::HDC dc, int x, int y, const char* text) {
    gdi::TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

} // namespace

PictureBox FitPicture(const gdi::RECT& bounds, float drawArea, std::int32_t pictureWidth,
                      std::int32_t pictureHeight) {
    const std::int64_t width = std::int64_t{bounds.right} - bounds.left;
    const std::int64_t height = std::int64_t{bounds.bottom} - bounds.top;
    PictureBox box;
    // The products are float products, as the property is a float.
    box.dh = TruncateToInt(static_cast<float>(height) * drawArea);
    box.dw = TruncateToInt(static_cast<float>(width) * drawArea);
    // Offsets are taken before fitting, so a fitted picture starts at the box's top-left instead
    // of being centred again. For example, a 400x300 box and a 200x100 picture give dw 400 and dh
    // 200 at y0 0.
    box.y0 = ClampToInt(bounds.top + (height - box.dh) / 2);
    box.x0 = ClampToInt(bounds.left + (width - box.dw) / 2);
    // This also keeps the divisions below from dividing by zero or by a negative size.
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return box;
    // This is the height the picture would have at the full box width. For example, a 400x300 box
    // and a 100x200 picture give 800, which is too tall, so the width becomes 300 * 100 / 200 =
    // 150.
    const std::int64_t t = std::int64_t{box.dw} * pictureHeight / pictureWidth;
    if (t > box.dh)
        box.dw = ClampToInt(std::int64_t{box.dh} * pictureWidth / pictureHeight);
    else
        box.dh = ClampToInt(t);
    // Only an exact size match allows a plain copy.
    box.unscaled = box.dw == pictureWidth && box.dh == pictureHeight;
    return box;
}

void DrawFrame(gdi::HDC dc, const gdi::RECT& bounds, Picture& picture, const DrawState& state) {
    gdi::SetTextAlign(dc, gdi::TA_BASELINE | gdi::TA_CENTER);
    PictureBox box;
    bool hasPicture = false;
    {
        // The lock covers reading the DIB and header as well as the copy, so all of them come from
        // one picture.
        std::lock_guard guard(picture.Lock());
        hasPicture = picture.Dib() != nullptr;
        if (!hasPicture) {
            // With no picture, the box still positions the debug lines.
            box = FitPicture(bounds, state.drawArea, 0, 0);
        } else {
            const gdi::BITMAPINFOHEADER& header = picture.Header();
            box = FitPicture(bounds, state.drawArea, header.biWidth, header.biHeight);
            // The DIB is selected into the memory DC only for the copy, and the previous object is
            // put back afterwards.
            const gdi::HGDIOBJ previous = gdi::SelectObject(picture.MemoryDC(), picture.Dib());
            if (box.unscaled) {
                gdi::BitBlt(dc, box.x0, box.y0, box.dw, box.dh, picture.MemoryDC(), 0, 0, gdi::SRCCOPY);
            } else {
                // COLORONCOLOR is used only for the stretch, and the DC's old mode is restored.
                const int previousMode = gdi::SetStretchBltMode(dc, gdi::COLORONCOLOR);
                gdi::StretchBlt(dc, box.x0, box.y0, box.dw, box.dh, picture.MemoryDC(), 0, 0, header.biWidth,
                                header.biHeight, gdi::SRCCOPY);
                gdi::SetStretchBltMode(dc, previousMode);
            }
            gdi::SelectObject(picture.MemoryDC(), previous);
        }
    }

    // Summed in 64 bits, so large coordinates cannot overflow int.
    const int centreX = static_cast<int>((std::int64_t{bounds.left} + bounds.right) / 2);
    char stateText[256];
    LoadStateText(state.receiverState, hasPicture, stateText);
    // Frames still arrive over TCP: a failure of the datagram side goes into the overlay, not over
    // the picture.
    const bool stateAside = hasPicture && IsDatagramState(state.receiverState);
    // The TCP line goes 20 pixels above the box bottom, statistics 20 below its top, and a
    // set-aside state 40 above its bottom.
    if (state.debugMode) {
        char line[256];
        std::snprintf(line, sizeof line, "TCP %s, RecvCount %d, UnRecvCount %d, W %d, H %d",
                      state.tcpConnected ? "Connected" : "NoServer", static_cast<int>(state.packetCount),
                      static_cast<int>(state.missingFragments), box.dw, box.dh);
        DrawText(dc, centreX, box.y0 + box.dh - 20, line);
        if (state.statsText[0] != '\0')
            DrawText(dc, centreX, box.y0 + 20, state.statsText);
        if (stateAside)
            DrawText(dc, centreX, box.y0 + box.dh - 40, stateText);
    }
    // The state text goes to the middle of the bounds unless it was set aside or is empty.
    if (!stateAside && stateText[0] != '\0')
        DrawText(dc, centreX, static_cast<int>((std::int64_t{bounds.top} + bounds.bottom) / 2), stateText);
}

} // namespace viewer
