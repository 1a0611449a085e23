#pragma once

// The drawing routine of the control: the picture fitted into the DrawArea box, the overlay lines
// and the state text.

#include "platform/gdi/device_context.h"
#include "viewer/display/picture.h"

#include <cstdint>

namespace viewer {

// Where the picture goes: (x0, y0) is the top-left of the box centred in the bounds; dw x dh is the
// box, or the picture's size fitted into it keeping its aspect ratio.
struct PictureBox {
    int x0 = 0;
    int y0 = 0;
    int dw = 0;
    int dh = 0;
    bool unscaled = false; // the picture's own size: copied with BitBlt, not stretched
};

// `pictureWidth` 0: no picture, the box itself.
PictureBox FitPicture(const gdi::RECT& bounds, float drawArea, std::int32_t pictureWidth,
                      std::int32_t pictureHeight);

struct DrawState {
    float drawArea = 1.0f;
    bool debugMode = false;
    std::int32_t receiverState = 1;
    bool tcpConnected = false;
    std::uint32_t packetCount = 0;
    std::uint32_t missingFragments = 0;
    const char* statsText = "";
};

// The state text goes to the centre, except a datagram failure's while there is a picture: that one
// is drawn only in DebugMode, as an overlay line above the TCP line.
void DrawFrame(gdi::HDC dc, const gdi::RECT& bounds, Picture& picture, const DrawState& state);

} // namespace viewer
