/*
 * Draws small markers over a view: a tagged calibration circle, an arrow, a frame and a diagonal
 * cross. The circle and the arrow take widget coordinates, while the cross takes a Q30 image point
 * and maps it through the view's matrix. The frame and the cross leave their pen set on the
 * painter, so a caller that draws on afterwards must choose its own.
 */
#include "configclient/tasks/painting/MarkerPainting.h"

#include <QFontMetrics>
#include <QLine>
#include <QLineF>
#include <QPen>
#include <QPolygonF>
#include <algorithm>

namespace dolvane::tasks::painting {

void drawCalibrationMark(ViewPainter& viewPainter, const QColor& colour, const QString& text,
                         const QPointF& point)
{
    QPainter& painter = viewPainter.painter;
    painter.save();
    painter.setPen(QPen(colour, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(point, 3.0, 3.0);
    if (!text.isEmpty()) {
        QColor tagColour = colour;
        tagColour.setAlpha(215);
        painter.setPen(QPen(tagColour, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QColor(255, 255, 255, 215));
        const int textWidth = painter.fontMetrics().horizontalAdvance(text);
        // The text gets 5 pixels of padding on either side: a text 30 wide has a tag 40 wide that
        // starts 5 right of the point, and its letters start 10 right of it.
        painter.drawRoundedRect(QRectF(point.x() + 5.0, point.y() - 20.0, textWidth + 10.0, 20.0),
                                5.0, 5.0);
        painter.setPen(QPen(colour, 0));
        painter.drawText(QPointF(point.x() + 10.0, point.y() - 6.0), text);
    }
    painter.restore();
}

void drawArrow(ViewPainter& viewPainter, const QPointF& a, const QPointF& b, double factor)
{
    // Equal ends would give a shaft of length zero, by which the direction is divided below.
    if (a == b) {
        return;
    }
    QPainter& painter = viewPainter.painter;
    painter.drawLine(QLineF(a, b));
    const QLineF shaft(a, b);
    const QPointF u = (b - a) / shaft.length();
    // A pen width of 2 and a factor of 3 give h = 6: the head's base lies 12 behind b and is 12
    // wide. A pen of integer width 0 gives a head without area.
    const double h = painter.pen().width() * factor;
    const QPointF n = h * QPointF(-u.y(), u.x());
    const QPointF c = b - 2.0 * h * u;
    const QBrush saved = painter.brush();
    painter.setBrush(QBrush(painter.pen().color(), Qt::SolidPattern));
    painter.drawPolygon(QPolygonF({b, c + n, c - n}), Qt::OddEvenFill);
    painter.setBrush(saved);
}

void drawFrameRect(ViewPainter& viewPainter)
{
    QPainter& painter = viewPainter.painter;
    const QRectF area = viewPainter.imageArea();
    painter.setPen(QPen(QColor(90, 185, 240, 255), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on the rectangle's line, so the inset of 1 keeps its full width of 2
    // inside the area.
    painter.drawRect(
        QRectF(area.x() + 1.0, area.y() + 1.0, area.width() - 2.0, area.height() - 2.0));
}

void drawDiagonalCross(ViewPainter& viewPainter, const Q30Point& point, double half)
{
    QPainter& painter = viewPainter.painter;
    constexpr double q30 = 1.0 / 1073741824.0;
    const QPointF p = viewPainter.mapping->imageToWidget.map(
        QPointF(static_cast<double>(point.x) * q30, static_cast<double>(point.y) * q30));
    painter.setPen(QPen(QColor(80, 50, 170, 255), 0));
    // Far outside any device the cross is not seen; the clamp keeps the conversion defined.
    const auto whole = [](double v) { return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6)); };
    painter.drawLine(
        QLine(whole(p.x() - half), whole(p.y() - half), whole(p.x() + half), whole(p.y() + half)));
    painter.drawLine(
        QLine(whole(p.x() - half), whole(p.y() + half), whole(p.x() + half), whole(p.y() - half)));
}

} // namespace dolvane::tasks::painting
