#pragma once

// Device contexts, DIB sections and the blits between them, drawn with QPainter.

#include "platform/gdi/gdi_types.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

class QPainter;

namespace gdi {

// A DIB section: 24-bit BGR rows, bottom-up, each padded with zero bytes to a multiple of 4.
class Bitmap {
public:
    struct FreeRows {
        void operator()(BYTE* rows) const { std::free(rows); }
    };
    using Rows = std::unique_ptr<BYTE, FreeRows>;

    Bitmap(LONG width, LONG height, std::size_t stride, Rows bits);

    LONG Width() const { return width_; }
    LONG Height() const { return height_; }
    std::size_t Stride() const { return stride_; }
    BYTE* Bits() const { return bits_.get(); }

private:
    LONG width_;
    LONG height_;
    std::size_t stride_;
    Rows bits_;
};

// A target to draw on (a window being painted, or any QPainter), or a memory device context that
// holds one selected bitmap as the source of blits. Starts with Win32's defaults: text aligned
// top-left, black text on an opaque white background, stretch mode BLACKONWHITE.
class DeviceContext {
public:
    explicit DeviceContext(QPainter& painter) : painter_(&painter) {}
    DeviceContext() = default; // a memory or screen device context

    QPainter* Painter() const { return painter_; }
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    HBITMAP selected = nullptr;

private:
    QPainter* painter_ = nullptr;
};

// The screen's device context, for creating compatible memory contexts and DIB sections.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);

// A 24-bit BI_RGB DIB section with positive height (bottom-up), its rows zeroed. Null, with *bits
// null, for any other format or when the image would pass 2 GiB or cannot be allocated.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
bool DeleteObject(HGDIOBJ object);
// Selects a bitmap into a memory device context; returns the one selected before.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

UINT SetTextAlign(HDC dc, UINT align);
// Draws `count` bytes of code page 932 text at (x, y) as the text alignment says.
bool TextOutA(HDC dc, int x, int y, const char* text, int count);

int SetStretchBltMode(HDC dc, int mode);
// Copy from the bitmap selected into `source`; only SRCCOPY is supported.
bool BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
bool StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);

} // namespace gdi
