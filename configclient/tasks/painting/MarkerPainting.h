#pragma once

#include <QColor>
#include <QPointF>
#include <QString>
#include <cstdint>

#include "configclient/tasks/painting/ViewPainter.h"

namespace dolvane::tasks::painting {

// An image point with 30 fraction bits (the product of two Q15 values), held in 64 bits so that
// sums of such products never overflow.
struct Q30Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// A circle of radius 3 at the point (widget pixels) and, for a non-empty text, the text on a
// rounded white tag beside it. The painter state is restored afterwards.
void drawCalibrationMark(ViewPainter& viewPainter, const QColor& colour, const QString& text,
                         const QPointF& point);

// The line from a to b in the current pen and a filled head at b, 2 * w * factor long and as
// wide, w being the pen's width; nothing when a equals b (no direction). Only the brush is
// restored.
void drawArrow(ViewPainter& viewPainter, const QPointF& a, const QPointF& b, double factor);

// The frame that marks a replayed record: the image area inset by 1 pixel, pen width 2.
void drawFrameRect(ViewPainter& viewPainter);

// An X of the given half size (pixels) centred at the image point, on whole pixels.
void drawDiagonalCross(ViewPainter& viewPainter, const Q30Point& point, double half);

} // namespace dolvane::tasks::painting
