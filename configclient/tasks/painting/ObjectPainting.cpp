/*
 * Draws analysed objects, their contours, cuts and template previews into a view. Packed
 * fixed-point geometry is mapped to widget coordinates, mostly through visibleOutline, and then
 * filled or stroked with the shared painter. Inner-contour lines of objects draw on the view's
 * line budget, which runs down across all objects of one paint, so the order of calls decides
 * which of them still get lines. Apart from drawObjectArea, the public functions leave pen and
 * brush changed, and beginPainter must have run before any of them.
 */
#include "configclient/tasks/painting/ObjectPainting.h"

#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "client/gui/PolygonMapping.h"
#include "configclient/tasks/painting/MarkerPainting.h"
#include "configclient/tasks/painting/VisibleOutline.h"
#include "vision/util/FixedPoint.h"

namespace dolvane::tasks::painting {

namespace {

QRadialGradient objectGradient(const QColor& light, const QColor& mid)
{
    // Centre and radius are fractions of the filled shape's bounding box, so the highlight sits
    // towards the upper left at whatever size. The mid colour is reached at 0.6 of the radius,
    // which is 54 pixels from the centre in a box 100 by 100, and fills everything beyond.
    QRadialGradient gradient(0.3, 0.3, 0.9);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0.0, light);
    gradient.setColorAt(0.6, mid);
    return gradient;
}

std::int32_t innerContourCount(const quorva::analysis::FrameObject& object)
{
    // The count comes with the object and is used to index InnerContours, so a negative or too
    // large value is brought into the array's range here. Loops over inner contours should use
    // this function and not the raw field.
    return std::clamp<std::int32_t>(object.InnerContourCount, 0,
                                    quorva::analysis::MaxInnerContours);
}

// Points of the object's outline and of its used inner contours.
std::int64_t pointCount(const quorva::analysis::FrameObject& object)
{
    // Negative counts add nothing, and the 64-bit sum has room for large counts from many
    // contours.
    std::int64_t points = std::max<std::int32_t>(object.Polygon.count, 0);
    const std::int32_t count = innerContourCount(object);
    for (std::int32_t i = 0; i < count; ++i) {
        points +=
            std::max<std::int32_t>(object.InnerContours[static_cast<std::size_t>(i)].count, 0);
    }
    return points;
}

QPointF q14ToWidget(const ViewPainter& viewPainter, std::int32_t packed)
{
    // Each coordinate has 14 fraction bits, so 8192 stands for half an image pixel before the
    // mapping.
    constexpr double q14 = 1.0 / 16384.0;
    return viewPainter.mapping->imageToWidget.map(
        QPointF(quorva::util::pointX(packed) * q14, quorva::util::pointY(packed) * q14));
}

// A sum of two Q15 angles without int32 overflow; a sum outside int32 is brought back by whole
// turns (2 pi in Q15), which leaves its sine and cosine as they are.
std::int32_t addAngles(std::int32_t a, std::int32_t b)
{
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    constexpr std::int64_t turn = 205887;
    if (sum > std::numeric_limits<std::int32_t>::max() ||
        sum < std::numeric_limits<std::int32_t>::min()) {
        // The remainder is smaller than one turn in size and keeps the sum's sign, so the cast
        // below fits. For example 2000000000 + 500000000 exceeds int32 and becomes 120046.
        sum %= turn;
    }
    return static_cast<std::int32_t>(sum);
}

// The Q15 grip point turned by the angle: a Q30 point, formed in 64 bits.
Q30Point turnGripPoint(quorva::analysis::PackedPoint grip, std::int32_t angle)
{
    const std::int32_t sinCos = quorva::util::fixedSinCos(angle);
    const std::int64_t c = quorva::util::packedCos(sinCos);
    const std::int64_t s = quorva::util::packedSin(sinCos);
    const std::int64_t gx = quorva::util::pointX(grip);
    const std::int64_t gy = quorva::util::pointY(grip);
    // A plain rotation whose products of two Q15 values carry 30 fraction bits. With c = 0 and s =
    // 16384 the grip (16384, 0) becomes (0, 268435456), which is 0.25 in y.
    return Q30Point{gx * c - gy * s, gx * s + gy * c};
}

// Inner contour `index` in the widget, its own Position and the object's added.
QPolygonF mappedInnerContour(const ViewPainter& viewPainter,
                             const quorva::analysis::FrameObject& object, std::int32_t index)
{
    return visibleOutline(quorva::gui::mapPolygon(
        *viewPainter.mapping, object.InnerContours[static_cast<std::size_t>(index)], false,
        object.Polygon.Position));
}

// Whether the paint's line budget has room left for the contour, which then takes its share.
bool takeLine(ViewPainter& viewPainter, const QPolygonF& contour)
{
    // The budget is tested before the contour's length is taken off, so the last contour is drawn
    // whole and may overdraw it. With 500 left, a contour of length 800 is still allowed and
    // leaves -300, and the next one is refused.
    if (viewPainter.lineBudget <= 0.0) {
        return false;
    }
    viewPainter.lineBudget -= outlineLength(contour);
    return true;
}

// A mapped inner contour dashed (6, 3), dark green when matched, else dark blue, while the
// line budget lasts.
void strokeInnerContour(ViewPainter& viewPainter, const QPolygonF& contour, bool matched)
{
    if (!takeLine(viewPainter, contour)) {
        return;
    }
    QPainter& painter = viewPainter.painter;
    const QColor colour =
        matched ? QColor(0, 100, 0, viewPainter.alpha) : QColor(0, 0, 100, viewPainter.alpha);
    QPen pen(colour, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Qt measures dashes in pen widths: at width 1.3 they are 7.8 long with gaps of 3.9. Setting
    // the pattern also replaces the solid style given above.
    pen.setDashPattern({6.0, 3.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(contour, Qt::OddEvenFill);
}

// A line across the whole device width through p with the slope tan(angle).
void drawLineThrough(QPainter& painter, const QPointF& p, double angle, double deviceWidth)
{
    const double t = std::tan(angle);
    // The ends are where the line meets x = 0 and x = deviceWidth. For p = (100, 50), a slope of
    // 0.5 and a width of 400 they are (0, 0) and (400, 200). A width of 0 gives a line without
    // length.
    painter.drawLine(
        QLineF(0.0, p.y() - t * p.x(), deviceWidth, p.y() + t * (deviceWidth - p.x())));
}

} // namespace

void fillPolygonGradient(ViewPainter& viewPainter, const ColourTriple& colours,
                         const quorva::analysis::Polygon& polygon, bool positionless)
{
    QPainter& painter = viewPainter.painter;
    painter.setPen(QPen(colours.dark, 0));
    painter.setBrush(objectGradient(colours.light, colours.mid));
    painter.drawPolygon(
        visibleOutline(quorva::gui::mapPolygon(*viewPainter.mapping, polygon, positionless)),
        Qt::OddEvenFill);
}

void drawPolygonDashed(ViewPainter& viewPainter, const quorva::analysis::FrameObject& object,
                       std::int32_t index, bool matched)
{
    // An index outside the used contours draws nothing and must not reach the array access in
    // mappedInnerContour.
    if (index < 0 || index >= innerContourCount(object)) {
        return;
    }
    strokeInnerContour(viewPainter, mappedInnerContour(viewPainter, object, index), matched);
}

void drawObjectArea(ViewPainter& viewPainter, const quorva::analysis::FrameObject& object,
                    bool innerContours, bool matched, bool highlighted, bool selected)
{
    QPainter& painter = viewPainter.painter;
    painter.save();
    const ColourTriple& colours = objectColours(object.Clipped, matched, highlighted, selected);
    // Zero without innerContours, so the loops below then draw no inner contour. The size test
    // still counts the points of all used inner contours, whether they are shown or not.
    const std::int32_t count = innerContours ? innerContourCount(object) : 0;
    // The analyzer traces at most a point pool's worth of points into a whole frame; an object
    // with more came from a reader (100 inner contours of 1024 points are accepted). Cutting
    // each of those contours out of the fill and dashing it would cost seconds, so they are
    // drawn as thin plain lines over the fill instead, while the line budget lasts.
    if (pointCount(object) > quorva::analysis::PointPoolSize) {
        fillPolygonGradient(viewPainter, colours, object.Polygon, false);
        const QColor colour =
            matched ? QColor(0, 100, 0, viewPainter.alpha) : QColor(0, 0, 100, viewPainter.alpha);
        painter.setPen(QPen(colour, 0));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Testing the budget in the loop as well spares the mapping of the remaining contours once
        // it is used up.
        for (std::int32_t i = 0; i < count && viewPainter.lineBudget > 0.0; ++i) {
            const QPolygonF contour = mappedInnerContour(viewPainter, object, i);
            if (takeLine(viewPainter, contour)) {
                painter.drawPolygon(contour, Qt::OddEvenFill);
            }
        }
        painter.restore();
        return;
    }
    std::vector<QPolygonF> holes;
    if (innerContours) {
        // Each inner contour is mapped once, for the clip and for its dashes.
        holes.reserve(static_cast<std::size_t>(count));
        // The clip starts as the whole image area and loses the inside of each inner contour, so
        // the gradient fill leaves the holes open and what was painted there before stays visible.
        // Regions work on whole pixels, hence the rounding by toPolygon.
        QRegion region(viewPainter.imageArea().toRect());
        for (std::int32_t i = 0; i < count; ++i) {
            holes.push_back(mappedInnerContour(viewPainter, object, i));
            region -= QRegion(holes.back().toPolygon(), Qt::OddEvenFill);
        }
        painter.setClipRegion(region, Qt::ReplaceClip);
        painter.setClipping(true);
    }
    fillPolygonGradient(viewPainter, colours, object.Polygon, false);
    if (innerContours) {
        // The dashes run along the edges of the holes, where the clip would cut away the part of
        // each stroke that lies inside. It must be off before they are drawn. The painter's
        // earlier clip comes back with restore.
        painter.setClipping(false);
        for (const QPolygonF& hole : holes) {
            strokeInnerContour(viewPainter, hole, matched);
        }
    }
    painter.restore();
}

void drawContourPoints(ViewPainter& viewPainter, const quorva::analysis::Polygon& polygon)
{
    QPainter& painter = viewPainter.painter;
    // Mapped without visibleOutline, so that the numbers drawn are the points' own indices in the
    // mapped polygon.
    const QPolygonF points = quorva::gui::mapPolygon(*viewPainter.mapping, polygon);
    const QColor colour(80, 50, 170, 255);
    const QPen dotPen(colour, 4, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    const QPen thinPen(colour, 0, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setBrush(QColor(255, 255, 255, 200));
    // Written as i + 1 < size so that an empty polygon draws nothing; five points get the numbers
    // 0 to 3.
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF p = points[i];
        painter.setPen(dotPen);
        painter.drawPoint(p);
        painter.setPen(thinPen);
        // The circle's centre is shifted to the right so that the number doesn't hide its dot: it
        // spans 4.5 to 18.5 pixels right of the point.
        painter.drawEllipse(p + QPointF(11.5, 2.5), 7.0, 7.0);
        painter.drawText(p + QPointF(9.0, 7.0), QString::number(i));
    }
}

void drawFourierOutline(ViewPainter& viewPainter,
                        const quorva::analysis::FourierDescriptor& descriptor, bool highlighted,
                        bool selected, std::int16_t count)
{
    QPainter& painter = viewPainter.painter;
    const int a = viewPainter.alpha;
    QRadialGradient gradient =
        selected      ? objectGradient(QColor(255, 255, 200, a), QColor(240, 240, 50, a))
        : highlighted ? objectGradient(QColor(255, 255, 240, a), QColor(200, 200, 100, a))
                      : objectGradient(QColor(240, 255, 240, a), QColor(100, 220, 50, a));
    const QPolygonF outline =
        visibleOutline(quorva::gui::fourierOutline(*viewPainter.mapping, descriptor, count));
    const QPen pen(QColor(0, 100, 0, a), 0);
    painter.setPen(pen);
    painter.setBrush(gradient);
    painter.drawPolygon(outline, Qt::OddEvenFill);
    // An empty outline has no first point to read. The circle is drawn after the fill so that it
    // stays on top.
    if (!outline.isEmpty()) {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(outline.first(), 3.0, 3.0);
    }
}

void drawBoundingRect(ViewPainter& viewPainter, const quorva::analysis::Polygon& polygon)
{
    QPainter& painter = viewPainter.painter;
    painter.setPen(QPen(QColor(Qt::green), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(quorva::gui::mapBox(*viewPainter.mapping, polygon));
}

void drawCuts(ViewPainter& viewPainter, const quorva::breakup::Cuts& cuts)
{
    QPainter& painter = viewPainter.painter;
    const QPen line(QColor(Qt::red), 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    const QPen dot(QColor(Qt::red), 4, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    // Limits a count that doesn't fit the Cut array; a negative one draws nothing.
    const int count = std::clamp<int>(cuts.Count, 0, quorva::breakup::Cuts::MaxCuts);
    for (int i = 0; i < count; ++i) {
        const quorva::breakup::Cut& cut = cuts.Cut[static_cast<std::size_t>(i)];
        const QPointF a = q14ToWidget(viewPainter, cut.Point1);
        const QPointF b = q14ToWidget(viewPainter, cut.Point2);
        painter.setPen(line);
        painter.drawLine(QLineF(a, b));
        // With a round cap, a point drawn by this pen is a disc 4 pixels across. The pen
        // alternates within the loop, so a later cut's line can cross an earlier cut's dots.
        painter.setPen(dot);
        painter.drawPoint(a);
        painter.drawPoint(b);
    }
}

void renderTemplatePreview(ViewPainter& viewPainter, const quorva::database::Template& source,
                           bool showGrip, std::int32_t emphasised)
{
    QPainter& painter = viewPainter.painter;
    const quorva::analysis::Polygon outline = source.Polygon;
    // Leaves its own pen and brush behind, so the dotted pen for the inner contours has to be set
    // after this call.
    fillPolygonGradient(viewPainter, colours::UnmatchedNormal, outline, true);

    const QBrush active(QColor(255, 255, 255, 64));
    const QBrush inactive(QColor(255, 0, 0, 32));
    const QBrush emphasisedActive(QColor(255, 255, 255, 128));
    const QBrush emphasisedInactive(QColor(255, 0, 0, 72));
    painter.setPen(
        QPen(QColor(0, 100, 0, viewPainter.alpha), 1, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin));
    const std::int32_t count = source.usedInnerContours();
    const auto drawInner = [&](std::int32_t i, bool emphasis) {
        const auto index = static_cast<std::size_t>(i);
        // The template's ConsiderInnerContours switch overrides the single flags: when it is off,
        // every inner contour is shown as inactive.
        const bool isActive = source.IsActive[index] && source.ConsiderInnerContours;
        painter.setBrush(emphasis ? (isActive ? emphasisedActive : emphasisedInactive)
                                  : (isActive ? active : inactive));
        painter.drawPolygon(visibleOutline(quorva::gui::mapPolygon(
                                *viewPainter.mapping, source.InnerContours[index], false, 0)),
                            Qt::OddEvenFill);
    };
    for (std::int32_t i = 0; i < count; ++i) {
        if (i != emphasised) {
            drawInner(i, false);
        }
    }
    // The emphasised contour comes last so that the others can't cover it. A value outside the
    // used contours, such as -1, emphasises none.
    if (emphasised >= 0 && emphasised < count) {
        drawInner(emphasised, true);
    }

    if (!showGrip) {
        return;
    }
    const double deviceWidth = painter.device() != nullptr ? painter.device()->width() : 0.0;
    const QTransform& toWidget = viewPainter.mapping->imageToWidget;
    constexpr double q15 = 1.0 / 32768.0;
    constexpr double q30 = 1.0 / 1073741824.0;

    painter.setPen(QPen(QColor(255, 0, 0, 150), 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    // Rotation is in Q15 radians, so 16384 is drawn as 0.5 rad. The line passes through the mapped
    // image origin, on which the template is centred.
    drawLineThrough(painter, toWidget.map(QPointF(0.0, 0.0)), source.Rotation * q15, deviceWidth);

    painter.setPen(QPen(QColor(80, 50, 170, 150), 1, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    const std::int32_t gripAngle = addAngles(source.Rotation, source.GripRotation);
    const Q30Point g = turnGripPoint(source.GripPoint, gripAngle);
    // tan needs the angle in radians and the matrix needs pixels, so the Q15 angle and the Q30
    // point are scaled by different factors.
    drawLineThrough(painter, toWidget.map(QPointF(g.x * q30, g.y * q30)), gripAngle * q15,
                    deviceWidth);

    // drawDiagonalCross scales and maps the Q30 point itself, so it is passed unscaled here.
    drawDiagonalCross(viewPainter, turnGripPoint(source.GripPoint, source.Rotation), 3.0);
}

} // namespace dolvane::tasks::painting
