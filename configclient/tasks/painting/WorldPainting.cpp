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
    const double length = shortened.length() - 15.0;
    if (!(length > 0.0)) {
        return;
    }
    shortened.setLength(length);
    const double dx = shortened.dx();
    const double dy = shortened.dy();
    const QPointF at = shortened.p2() + QPointF(dy, -dx) * (10.0 / length);
    painter.drawText(at, text);
}

} // namespace

QTransform imageToWorld(const quorva::database::Transform::Matrix& m)
{
    constexpr double scale = 1.0 / 32768.0;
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
    view.widgetToWorld = viewPainter.mapping->widgetToImage * world;
    bool invertible = false;
    view.worldToWidget = view.widgetToWorld.inverted(&invertible);
    if (!invertible) {
        return std::nullopt;
    }
    view.visible = view.widgetToWorld.mapRect(viewPainter.imageArea());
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
    painter.setClipRect(area, Qt::ReplaceClip);
    painter.setClipping(true);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    painter.drawLine(toWidget.map(QLineF(v.left(), 0.0, v.right(), 0.0)));
    painter.drawLine(toWidget.map(QLineF(0.0, v.top(), 0.0, v.bottom())));
    drawAxisLabel(painter, toWidget.map(QLineF(0.0, 0.0, v.right(), 0.0)), area, "X");
    drawAxisLabel(painter, toWidget.map(QLineF(0.0, 0.0, 0.0, v.bottom())), area, "Y");
    painter.restore();
}

namespace {

double maxGridLines(const QRectF& imageArea)
{
    return std::floor(std::floor(std::max(imageArea.width(), imageArea.height())) / 5.0);
}

double gridLineCount(const QRectF& visibleWorld, double spacing)
{
    return std::floor(std::max(visibleWorld.width(), visibleWorld.height()) / spacing);
}

} // namespace

double gridSpacing(const QRectF& visibleWorld, const QRectF& imageArea, double spacing)
{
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
    if (gridLineCount(v, s) > maxGridLines(area)) {
        return; // a world rectangle too large for any readable grid
    }

    painter.save();
    painter.setClipRect(area, Qt::ReplaceClip);
    painter.setClipping(true);
    painter.setPen(QPen(colour, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));

    for (double k = 1.0; - k * s > v.top(); k += 1.0) {
        painter.drawLine(toWidget.map(QLineF(v.left(), -k * s, v.right(), -k * s)));
    }
    for (double k = 0.0; k * s < v.bottom(); k += 1.0) {
        painter.drawLine(toWidget.map(QLineF(v.left(), k * s, v.right(), k * s)));
    }
    for (double k = 1.0; - k * s > v.left(); k += 1.0) {
        painter.drawLine(toWidget.map(QLineF(-k * s, v.top(), -k * s, v.bottom())));
    }
    for (double k = 0.0; k * s < v.right(); k += 1.0) {
        painter.drawLine(toWidget.map(QLineF(k * s, v.top(), k * s, v.bottom())));
    }
    painter.restore();
}

void drawObjectLabel(ViewPainter& viewPainter, const quorva::database::Matching& matching,
                     const quorva::database::Transform::Matrix& matrix)
{
    bool invertible = false;
    const QTransform worldToImage = imageToWorld(matrix).inverted(&invertible);
    if (!invertible) {
        return;
    }
    QPainter& painter = viewPainter.painter;
    constexpr double q21 = 1.0 / 2097152.0;
    const double x = matching.PositionX * q21;
    const double y = matching.PositionY * q21;
    const QString xText = QString::number(x, 'f', 5);
    const QString yText = QString::number(y, 'f', 5);
    const QString rotation =
        QString::number(matching.Rotation / 32768.0 * 180.0 / std::numbers::pi, 'g', 6) +
        QChar(0xB0);
    const QString identifier = QString::number(matching.TemplateID);
    const QString error = matching.Error >= 32767
                              ? QString("MAX")
                              : QString::number(matching.Error / 32768.0, 'f', 4);

    const QPointF p = viewPainter.mapping->imageToWidget.map(worldToImage.map(QPointF(x, y)));
    painter.setPen(QPen(QColor(Qt::green), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(p, 3.0, 3.0);

    // The Y column starts at 85 pixels unless a long X text (large robot coordinates, a wide
    // font) would run into it; the box grows with it.
    const QFontMetricsF metrics(painter.font());
    const double yColumn = std::max(85.0, 15.0 + metrics.horizontalAdvance("X: " + xText) + 10.0);
    const double boxWidth =
        std::max(150.0, yColumn + metrics.horizontalAdvance("Y: " + yText) + 10.0);
    const QRect viewport = painter.viewport();
    const QRectF box(
        p.x() + 5.0 - std::max(0.0, p.x() + boxWidth + 5.0 - (viewport.width() - 3)),
        p.y() + 5.0 - std::max(0.0, p.y() + 57.0 - (viewport.height() - 3)), boxWidth, 52.0);
    painter.setPen(QPen(QColor(0, 0, 0, 64), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(box, 5.0, 5.0);

    const bool unmatched = matching.TemplateID == quorva::database::Matching::NoTemplate;
    painter.setPen(QPen(QColor(unmatched ? Qt::darkRed : Qt::darkGreen), 0));
    const QPointF origin = box.topLeft();
    painter.drawText(origin + QPointF(15, 15), "X: " + xText);
    painter.drawText(origin + QPointF(yColumn, 15), "Y: " + yText);
    painter.drawText(origin + QPointF(15, 30), "Rot: " + rotation);
    painter.drawText(origin + QPointF(15, 45), unmatched
                                                   ? QString("NOT FOUND ")
                                                   : "Template " + identifier + " (" + error + ")");
}

} // namespace dolvane::tasks::painting
