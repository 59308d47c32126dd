/*
 * Draws what ties an image to world coordinates: axes, a dotted grid and labels at object
 * positions. imageToWorld turns the database matrix into a QTransform; worldView chains it with
 * the widget mapping and yields nothing when that cannot be inverted or is not finite, and axes
 * and grid then draw nothing. A label is made in steps: objectLabel fixes the mark and the texts,
 * objectLabelSize and defaultLabelCorner give the box, and drawObjectLabel paints it. Those steps
 * must share one font and one scale, or text and box no longer fit.
 */
#include "configclient/tasks/painting/WorldPainting.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace dolvane::tasks::painting {

namespace {

bool finite(const QRectF& r)
{
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

// The point where the segment first leaves the image area, trying its edges top, bottom, left,
// right; nothing when it crosses none of them.
std::optional<QPointF> firstEdgeCrossing(const QLineF& segment, const QRectF& area)
{
    const QLineF edges[] = {
        QLineF(area.topLeft(), area.topRight()), QLineF(area.bottomLeft(), area.bottomRight()),
        QLineF(area.topLeft(), area.bottomLeft()), QLineF(area.topRight(), area.bottomRight())};
    for (const QLineF& edge : edges) {
        QPointF at;
        // A bounded intersection lies within both segments; a meeting point on their extensions
        // does not count.
        if (segment.intersects(edge, &at) == QLineF::BoundedIntersection) {
            return at;
        }
    }
    return std::nullopt;
}

void drawAxisLabel(QPainter& painter, const QLineF& positiveHalf, const QRectF& area,
                   const QString& text)
{
    const std::optional<QPointF> crossing = firstEdgeCrossing(positiveHalf, area);
    if (!crossing) {
        return;
    }
    QLineF shortened(positiveHalf.p1(), *crossing);
    // The label sits 15 pixels before the crossing, measured along the axis. If less than that is
    // left there is no room and no label; the negated test also rejects NaN.
    const double length = shortened.length() - 15.0;
    if (!(length > 0.0)) {
        return;
    }
    shortened.setLength(length);
    const double dx = shortened.dx();
    const double dy = shortened.dy();
    // (dy, -dx) is perpendicular to the axis and has the same length, so 10 / length makes it 10
    // pixels. For an axis running right with length 85, (0, -85) * 10 / 85 gives (0, -10), which
    // is above the line.
    const QPointF at = shortened.p2() + QPointF(dy, -dx) * (10.0 / length);
    painter.drawText(at, text);
}

} // namespace

QTransform imageToWorld(const quorva::database::Transform::Matrix& m)
{
    constexpr double scale = 1.0 / 32768.0;
    // QTransform multiplies row vectors, so its second argument is the share of x in the new y.
    // That is why m[2] comes before m[1].
    return QTransform(m[0] * scale, m[2] * scale, m[1] * scale, m[3] * scale, m[4] * scale,
                      m[5] * scale);
}

std::optional<WorldView> worldView(const ViewPainter& viewPainter,
                                   const quorva::database::Transform::Matrix& matrix)
{
    const QTransform world = imageToWorld(matrix);
    if (!world.isInvertible()) {
        return std::nullopt;
    }
    WorldView view;
    // Qt applies the left factor first: widget to image, then image to world.
    view.widgetToWorld = viewPainter.mapping->widgetToImage * world;
    bool invertible = false;
    view.worldToWidget = view.widgetToWorld.inverted(&invertible);
    if (!invertible) {
        return std::nullopt;
    }
    // mapRect returns the bounding rectangle. Under a rotation it is larger than the image area's
    // true outline, so the drawing functions still have to clip.
    view.visible = view.widgetToWorld.mapRect(viewPainter.imageArea());
    // Infinite or NaN bounds would leave the grid loops without a usable end.
    if (!finite(view.visible)) {
        return std::nullopt;
    }
    return view;
}

void drawCoordinateAxes(ViewPainter& viewPainter, const quorva::database::Transform::Matrix& matrix,
                        const QColor& colour)
{
    const std::optional<WorldView> view = worldView(viewPainter, matrix);
    if (!view) {
        return;
    }
    QPainter& painter = viewPainter.painter;
    const QRectF area = viewPainter.imageArea();
    const QRectF& v = view->visible;
    const QTransform& toWidget = view->worldToWidget;

    painter.save();
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    // Replaces the clip the painter had; restore() at the end brings that one back.
    painter.setClipRect(area, Qt::ReplaceClip);
    painter.setClipping(true);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    // The axes span the visible world rectangle. If the origin's row or column lies outside it,
    // the clip removes the line.
    painter.drawLine(toWidget.map(QLineF(v.left(), 0.0, v.right(), 0.0)));
    painter.drawLine(toWidget.map(QLineF(0.0, v.top(), 0.0, v.bottom())));
    drawAxisLabel(painter, toWidget.map(QLineF(0.0, 0.0, v.right(), 0.0)), area, "X");
    drawAxisLabel(painter, toWidget.map(QLineF(0.0, 0.0, 0.0, v.bottom())), area, "Y");
    painter.restore();
}

namespace {

double maxGridLines(const QRectF& imageArea)
{
    // One line per 5 pixels of the larger side: 640 x 480 allows 128 lines, and a side under 5
    // pixels allows none.
    return std::floor(std::floor(std::max(imageArea.width(), imageArea.height())) / 5.0);
}

double gridLineCount(const QRectF& visibleWorld, double spacing)
{
    return std::floor(std::max(visibleWorld.width(), visibleWorld.height()) / spacing);
}

} // namespace

double gridSpacing(const QRectF& visibleWorld, const QRectF& imageArea, double spacing)
{
    // Written as a negation so that NaN also falls back to 10.
    if (!(spacing > 0.0)) {
        spacing = 10.0;
    }
    const double maxLines = maxGridLines(imageArea);
    // Doubling keeps the lines at whole multiples of the asked spacing.
    for (int i = 0; i < 128 && gridLineCount(visibleWorld, spacing) > maxLines; ++i) {
        spacing *= 2.0;
    }
    return spacing;
}

void drawGridLines(ViewPainter& viewPainter, const quorva::database::Transform::Matrix& matrix,
                   const QColor& colour, double spacing)
{
    const std::optional<WorldView> view = worldView(viewPainter, matrix);
    if (!view) {
        return;
    }
    QPainter& painter = viewPainter.painter;
    const QRectF area = viewPainter.imageArea();
    const QRectF& v = view->visible;
    const QTransform& toWidget = view->worldToWidget;
    const double s = gridSpacing(v, area, spacing);
    // gridSpacing can run out of rounds with the grid still too dense, so the count is checked
    // again before the loops depend on it.
    if (gridLineCount(v, s) > maxGridLines(area)) {
        return; // a world rectangle too large for any readable grid
    }

    painter.save();
    painter.setClipRect(area, Qt::ReplaceClip);
    painter.setClipping(true);
    // A pen of width 0 is cosmetic: one pixel wide whatever the painter's transform.
    painter.setPen(QPen(colour, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));

    // Negative multiples start at 1 because the next loop draws the line at zero. Computing k * s
    // afresh, instead of adding s each time, keeps rounding errors from building up.
    for (double k = 1.0; - k * s > v.top(); k += 1.0) {
        painter.drawLine(toWidget.map(QLineF(v.left(), -k * s, v.right(), -k * s)));
    }
    for (double k = 0.0; k * s < v.bottom(); k += 1.0) {
        painter.drawLine(toWidget.map(QLineF(v.left(), k * s, v.right(), k * s)));
    }
    // The same two passes for the vertical lines, to the left of zero and from zero to the right.
    for (double k = 1.0; - k * s > v.left(); k += 1.0) {
        painter.drawLine(toWidget.map(QLineF(-k * s, v.top(), -k * s, v.bottom())));
    }
    for (double k = 0.0; k * s < v.right(); k += 1.0) {
        painter.drawLine(toWidget.map(QLineF(k * s, v.top(), k * s, v.bottom())));
    }
    painter.restore();
}

std::optional<ObjectLabel> objectLabel(const ViewPainter& viewPainter,
                                       const quorva::database::Matching& matching,
                                       const quorva::database::Transform::Matrix& matrix)
{
    bool invertible = false;
    // The mark goes from world to image here and from image to widget below, so a singular matrix
    // leaves no place for the label.
    const QTransform worldToImage = imageToWorld(matrix).inverted(&invertible);
    if (!invertible) {
        return std::nullopt;
    }
    // Positions are fixed-point numbers with 21 fraction bits: 1048576 stands for 0.5.
    constexpr double q21 = 1.0 / 2097152.0;
    const double x = matching.PositionX * q21;
    const double y = matching.PositionY * q21;
    ObjectLabel label;
    label.mark = viewPainter.mapping->imageToWidget.map(worldToImage.map(QPointF(x, y)));
    label.x = QString::number(x, 'f', 5);
    label.y = QString::number(y, 'f', 5);
    // The rotation is in radians with 15 fraction bits: 16384 is 0.5 rad and prints as 28.6479.
    // The format 'g' with 6 counts significant digits, not decimals. 0xB0 is the degree sign.
    label.rotation =
        QString::number(matching.Rotation / 32768.0 * 180.0 / std::numbers::pi, 'g', 6) +
        QChar(0xB0);
    label.unmatched = matching.TemplateID == quorva::database::Matching::NoTemplate;
    // The error has 15 fraction bits too, so 16384 prints as 0.5000. From 32767 up the text is MAX
    // instead of a number.
    const QString error = matching.Error >= 32767
                              ? QString("MAX")
                              : QString::number(matching.Error / 32768.0, 'f', 4);
    label.result = label.unmatched
                       ? QString("NOT FOUND ")
                       : "Template " + QString::number(matching.TemplateID) + " (" + error + ")";
    return label;
}

QFont labelFont(const QFont& font, double scale)
{
    if (scale == 1.0) {
        return font;
    }
    QFont scaled = font;
    // pointSizeF() is not positive for a font whose size was set in pixels. Such a font is scaled
    // by its pixel size, which must stay at least 1 for Qt to accept it.
    if (font.pointSizeF() > 0.0) {
        scaled.setPointSizeF(font.pointSizeF() * scale);
    } else {
        scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
    }
    return scaled;
}

namespace {

// Where the Y column starts in the box: at 85 pixels unless a long X text (large robot
// coordinates, a wide font) would run into it; the box grows with it.
double yColumn(const ObjectLabel& label, const QFontMetricsF& metrics, double scale)
{
    // The fixed distances are scaled here, but the text width is not, since the metrics already
    // belong to the scaled font. At scale 1 an X text of up to 60 pixels leaves the column at 85
    // (15 + 60 + 10); one of 80 moves it to 105.
    return std::max(85.0 * scale,
                    15.0 * scale + metrics.horizontalAdvance("X: " + label.x) + 10.0 * scale);
}

} // namespace

QSizeF objectLabelSize(const ObjectLabel& label, const QFontMetricsF& metrics, double scale)
{
    // Uses the same yColumn as the drawing, so the box widens by as much as the Y text moves.
    const double width =
        std::max(150.0 * scale, yColumn(label, metrics, scale) +
                                    metrics.horizontalAdvance("Y: " + label.y) + 10.0 * scale);
    return QSizeF(width, 52.0 * scale);
}

QPointF defaultLabelCorner(const ObjectLabel& label, const QSizeF& size, const QRect& viewport)
{
    const QPointF& p = label.mark;
    // The amount by which the box would pass the limit is taken off again. With a viewport of 640,
    // a width of 150 and the mark at x = 600, that is 755 - 637 = 118, so the box starts at 487
    // and ends at 637.
    return QPointF(p.x() + 5.0 - std::max(0.0, p.x() + size.width() + 5.0 - (viewport.width() - 3)),
                   p.y() + 5.0 -
                       std::max(0.0, p.y() + (size.height() + 5.0) - (viewport.height() - 3)));
}

void drawObjectLabel(ViewPainter& viewPainter, const ObjectLabel& label, const QRectF& box,
                     double scale, bool leader)
{
    // Pen and brush stay changed afterwards; unlike the axes and the grid, this function does not
    // save the painter's state.
    QPainter& painter = viewPainter.painter;
    painter.setPen(QPen(QColor(Qt::green), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(label.mark, 3.0, 3.0);
    if (leader) {
        // A box moved away from its object is tied to the object's grip mark.
        const QPointF nearest(std::clamp(label.mark.x(), box.left(), box.right()),
                              std::clamp(label.mark.y(), box.top(), box.bottom()));
        // Clamping the mark into the box gives the box's nearest point. A mark inside the box
        // gives itself, and the line has no length.
        painter.drawLine(QLineF(label.mark, nearest));
    }
    painter.setPen(QPen(QColor(0, 0, 0, 64), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(box, 5.0, 5.0);

    // Must match the metrics the box was sized with, since yColumn is worked out again from them
    // below.
    const QFontMetricsF metrics(painter.font());
    painter.setPen(QPen(QColor(label.unmatched ? Qt::darkRed : Qt::darkGreen), 0));
    const QPointF origin = box.topLeft();
    // drawText places the baseline, so the three rows stand at 15, 30 and 45 in a box 52 high, and
    // at 9, 18 and 27 in one of 31.2 at scale 0.6.
    painter.drawText(origin + QPointF(15, 15) * scale, "X: " + label.x);
    painter.drawText(origin + QPointF(yColumn(label, metrics, scale), 15 * scale), "Y: " + label.y);
    painter.drawText(origin + QPointF(15, 30) * scale, "Rot: " + label.rotation);
    painter.drawText(origin + QPointF(15, 45) * scale, label.result);
}

void drawObjectLabel(ViewPainter& viewPainter, const quorva::database::Matching& matching,
                     const quorva::database::Transform::Matrix& matrix)
{
    const std::optional<ObjectLabel> label = objectLabel(viewPainter, matching, matrix);
    if (!label) {
        return;
    }
    const QSizeF size = objectLabelSize(*label, QFontMetricsF(viewPainter.painter.font()), 1.0);
    drawObjectLabel(viewPainter, *label,
                    QRectF(defaultLabelCorner(*label, size, viewPainter.painter.viewport()), size),
                    1.0, false);
}

} // namespace dolvane::tasks::painting
