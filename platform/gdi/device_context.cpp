/*
 * Implements device contexts, DIB sections, text output and blits on top of QPainter. A context
 * made from a QPainter is a drawing target. CreateCompatibleDC makes a context with no painter
 * that starts holding a shared stock bitmap; a DIB section from CreateDIBSection is selected into
 * it to become the source for BitBlt or StretchBlt. Both blits go through Blit, which reads the
 * bottom-up rows in place and flips them onto the target. TextOutA converts its bytes from code
 * page 932 and places them by the context's alignment flags.
 */
#include "platform/gdi/device_context.h"

#include "platform/gdi/code_page.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <limits>

namespace gdi {
namespace {

// The 1 x 1 bitmap that a fresh memory device context holds; never drawn from.
Bitmap& StockBitmap() {
    // A function-local static, so every compatible context shares this one object. Blit and
    // DeleteObject compare against its address to refuse it.
    static Bitmap stock(1, 1, 4, Bitmap::Rows(static_cast<BYTE*>(std::calloc(4, 1))));
    return stock;
}

// Draws `source` (in the bitmap's top-down picture coordinates) into `target`. The rows sit
// bottom-up in memory, so the memory image is drawn mirrored vertically.
bool Blit(HDC dc, const QRect& target, HDC source, const QRect& sourceRect, DWORD rop) {
    // Refuses a target without a painter, a source with nothing or only the stock bitmap selected,
    // and any raster operation other than SRCCOPY.
    if (dc == nullptr || dc->Painter() == nullptr || source == nullptr || source->selected == nullptr ||
        source->selected == &StockBitmap() || rop != SRCCOPY)
        return false;
    const Bitmap& bitmap = *source->selected;
    // The QImage wraps the bitmap's own bytes with its padded stride as bytes per line.
    // Format_BGR888 matches the B, G, R byte order.
    const QImage rows(bitmap.Bits(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                      QImage::Format_BGR888);
    // Turns the top-down source y into a memory row. For example, with height 2, a source rect at
    // y 0 with height 1 reads memory row 1, the last row stored.
    const QRectF memoryRect(sourceRect.x(), bitmap.Height() - sourceRect.y() - sourceRect.height(),
                            sourceRect.width(), sourceRect.height());
    QPainter& painter = *dc->Painter();
    // The transform and render hint are undone by restore, so the caller's painter is left as it
    // was.
    painter.save();
    // Only HALFTONE smooths scaled pixels; COLORONCOLOR and BLACKONWHITE repeat them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, dc->stretchMode == HALFTONE);
    // Moves the origin to the target's bottom edge and flips y, so the first memory row lands at
    // the bottom.
    painter.translate(target.x(), target.y() + target.height());
    painter.scale(1.0, -1.0);
    painter.drawImage(QRectF(0, 0, target.width(), target.height()), rows, memoryRect);
    painter.restore();
    return true;
}

} // namespace

Bitmap::Bitmap(LONG width, LONG height, std::size_t stride, Rows bits)
    : width_(width), height_(height), stride_(stride), bits_(std::move(bits)) {}

HDC GetDC(HWND) {
    // Each call allocates a new context without a painter; ReleaseDC deletes it.
    return new DeviceContext();
}

int ReleaseDC(HWND, HDC dc) {
    delete dc;
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    auto* dc = new DeviceContext();
    // SelectObject hands this stock bitmap back when the first real bitmap is selected. The caller
    // selects it again before DeleteDC.
    dc->selected = &StockBitmap();
    return dc;
}

bool DeleteDC(HDC dc) {
    delete dc;
    return dc != nullptr;
}

// *bits is cleared first, so every refusal below leaves it null.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD) {
    *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 24 ||
        header.biCompression != BI_RGB || header.biWidth <= 0 || header.biHeight <= 0)
        return nullptr;
    // Rounds 3 bytes per pixel up to a multiple of 4. For example, width 642 gives 1926, plus 3 is
    // 1929, masked to 1928.
    const std::uint64_t stride = (static_cast<std::uint64_t>(header.biWidth) * 3 + 3) & ~std::uint64_t{3};
    // The 64-bit product cannot overflow. For example, 65500 x 65500 gives a stride of 196500 and
    // 12,870,750,000 bytes, which is over the limit and is refused.
    const std::uint64_t size = stride * static_cast<std::uint64_t>(header.biHeight);
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    // calloc leaves the zeroing of large pictures to the system's fresh pages.
    Bitmap::Rows memory(static_cast<BYTE*>(std::calloc(size, 1)));
    if (!memory)
        return nullptr;
    *bits = memory.get();
    // The Bitmap now owns the rows; they are freed with free when DeleteObject deletes it.
    return new Bitmap(header.biWidth, header.biHeight, stride, std::move(memory));
}

bool DeleteObject(HGDIOBJ object) {
    // The shared stock bitmap is never deleted.
    if (object == nullptr || object == &StockBitmap())
        return false;
    delete object;
    return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (dc == nullptr || object == nullptr)
        return nullptr;
    HGDIOBJ previous = dc->selected;
    dc->selected = object;
    return previous;
}

UINT SetTextAlign(HDC dc, UINT align) {
    const UINT previous = dc->textAlign;
    dc->textAlign = align;
    return previous;
}

bool TextOutA(HDC dc, int x, int y, const char* text, int count) {
    if (dc == nullptr || dc->Painter() == nullptr || count < 0)
        return false;
    QPainter& painter = *dc->Painter();
    const QString shown = FromCodePage932(std::string_view(text, static_cast<std::size_t>(count)));
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(shown);

    int left = x;
    // TA_CENTER (6) contains the TA_RIGHT bit (2). Masking with TA_CENTER and comparing the result
    // tells left (0), right (2) and centre (6) apart.
    if ((dc->textAlign & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if ((dc->textAlign & TA_CENTER) == TA_RIGHT)
        left = x - width;
    // By default y is the top of the text. TA_BASELINE (24) contains TA_BOTTOM (8), so the same
    // masking picks baseline, bottom or top.
    int baseline = y + metrics.ascent();
    if ((dc->textAlign & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if ((dc->textAlign & TA_BASELINE) == TA_BOTTOM)
        baseline = y - metrics.descent();

    painter.save();
    // An opaque white box, as wide as the text and one line high, is painted under the ink.
    painter.fillRect(QRect(left, baseline - metrics.ascent(), width, metrics.height()), Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(left, baseline, shown);
    painter.restore();
    return true;
}

int SetStretchBltMode(HDC dc, int mode) {
    const int previous = dc->stretchMode;
    dc->stretchMode = mode;
    return previous;
}

bool BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    // The source rect has the target's size, so nothing is scaled.
    return Blit(dc, QRect(x, y, width, height), source, QRect(sourceX, sourceY, width, height), rop);
}

bool StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    return Blit(dc, QRect(x, y, width, height), source, QRect(sourceX, sourceY, sourceWidth, sourceHeight),
                rop);
}

} // namespace gdi
