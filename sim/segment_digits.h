#pragma once

#include <QColor>
#include <QPainter>
#include <QString>

namespace vxsim {

// Draws `digits` as seven-segment figures of `height` pixels from (x, y): numbers on pictures
// without needing a font (and so without a GUI application object).
void DrawSegmentDigits(QPainter& painter, const QString& digits, int x, int y, int height,
                       const QColor& colour);

} // namespace vxsim
