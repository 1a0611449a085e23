/*
 * Draws decimal digits as seven-segment figures made of filled rectangles, using the bit table
 * below.
 */
#include "sim/segment_digits.h"

namespace vxsim {

namespace {

// Segments a to g per digit, bit 0 = a (top), clockwise, g (middle) last.
constexpr unsigned char kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};

} // namespace

void DrawSegmentDigits(QPainter& painter, const QString& digits, int x, int y, int height,
                       const QColor& colour) {
    // A digit is half as wide as it is tall, with strokes a tenth of the height; height 20 gives
    // width 10, stroke 2 and a 14-pixel step to the next digit.
    const int width = height / 2;
    const int stroke = std::max(1, height / 10);
    const int half = height / 2;
    for (const QChar digit : digits) {
        // Non-digits are skipped without moving x.
        if (!digit.isDigit())
            continue;
        // For '1', 0x06 lights bits 1 and 2, which are segments b and c.
        const unsigned char on = kSegments[digit.digitValue()];
        const QRect segments[7] = {
            {x, y, width, stroke},                                 // a
            {x + width - stroke, y, stroke, half},                 // b
            {x + width - stroke, y + half, stroke, height - half}, // c
            {x, y + height - stroke, width, stroke},               // d
            {x, y + half, stroke, height - half},                  // e
            {x, y, stroke, half},                                  // f
            {x, y + half - stroke / 2, width, stroke},             // g
        };
        for (int s = 0; s < 7; ++s) {
            if (on & (1u << s))
                painter.fillRect(segments[s], colour);
        }
        x += width + stroke * 2;
    }
}

} // namespace vxsim
