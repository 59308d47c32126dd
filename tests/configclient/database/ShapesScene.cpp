/*
 * Paints the shapes in list order onto one grey canvas and hands its raw pixels to greyImageBody,
 * which makes the returned message body. Each hole is painted over its own outline in the
 * background's value, so a later shape covers an earlier one, and a hole lying over an earlier
 * shape blanks that too.
 */
#include "tests/configclient/database/ShapesScene.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "tests/configclient/camera/SceneBody.h"

namespace dolvane::test {

QPolygonF lShape()
{
    return QPolygonF({QPointF(-60, -60), QPointF(60, -60), QPointF(60, -20), QPointF(-20, -20),
                      QPointF(-20, 60), QPointF(-60, 60)});
}

QPolygonF plate()
{
    return QPolygonF({QPointF(-50, -50), QPointF(50, -50), QPointF(50, 50), QPointF(-50, 50)});
}

QPolygonF plateHole()
{
    return QPolygonF({QPointF(0, -30), QPointF(30, -30), QPointF(30, 0), QPointF(0, 0)});
}

std::string shapesScene(const QVector<Shape>& shapes)
{
    constexpr int width = 640;
    constexpr int height = 480;
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(30);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 200, 200));
        for (const Shape& shape : shapes) {
            QTransform place;
            // Translate must come before rotate: QTransform applies the later call to the points
            // first, so the shape turns about its own (0, 0) and then moves to its place.
            place.translate(shape.at.x(), shape.at.y());
            place.rotate(shape.degrees);
            painter.setBrush(QColor(200, 200, 200));
            painter.drawPolygon(place.map(shape.outline));
            if (!shape.hole.isEmpty()) {
                painter.setBrush(QColor(30, 30, 30));
                painter.drawPolygon(place.map(shape.hole));
            }
        }
    }
    std::string pixels;
    // Copied row by row, which leaves out any padding QImage keeps at the end of a scan line.
    for (int y = 0; y < height; ++y) {
        pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)),
                      static_cast<std::size_t>(width));
    }
    return quorva::test::greyImageBody(width, height, pixels);
}

} // namespace dolvane::test
