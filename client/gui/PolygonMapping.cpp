#include "client/gui/PolygonMapping.h"

#include "client/analysis/FrameHelpers.h"
#include "vision/util/FixedPoint.h"

namespace quorva::gui {

namespace {

constexpr double Q14 = 1.0 / 16384.0;
constexpr double Q15 = 1.0 / 32768.0;

// Coordinates add in 16 bits, as the fixed-point outlines do everywhere.
std::int16_t add16(std::int32_t a, std::int32_t b, std::int32_t c = 0)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b + c));
}

QPointF mapped(const ImageViewTransform& transform, std::int16_t x, std::int16_t y)
{
    return transform.imageToWidget.map(QPointF(x * Q14, y * Q14));
}

// Every point plus (px, py) plus offset, summed in 16 bits, in points of `unit` image units.
QPolygonF mapPoints(const ImageViewTransform& transform, const analysis::Polygon& polygon,
                    std::int32_t px, std::int32_t py, analysis::PackedPoint offset, double unit)
{
    QPolygonF result;
    if (polygon.count <= 0 || polygon.points == nullptr) {
        return result;
    }
    result.resize(polygon.count);
    QPointF* out = result.data();
    const std::int32_t ox = util::pointX(offset);
    const std::int32_t oy = util::pointY(offset);
    const QTransform& m = transform.imageToWidget;
    // The view's matrix is affine; spelt out here it costs a few cycles a point, where a call
    // of QTransform::map costs several times that (outlines may have 1024 points each).
    const bool affine = m.type() != QTransform::TxProject;
    for (std::int32_t i = 0; i < polygon.count; ++i) {
        const analysis::PackedPoint p = polygon.points[i];
        const double x = add16(util::pointX(p), ox, px) * unit;
        const double y = add16(util::pointY(p), oy, py) * unit;
        out[i] =
            affine ? QPointF(m.m11() * x + m.m21() * y + m.dx(), m.m12() * x + m.m22() * y + m.dy())
                   : m.map(QPointF(x, y));
    }
    return result;
}

} // namespace

QPolygonF mapPolygon(const ImageViewTransform& transform, const analysis::Polygon& polygon,
                     bool withoutPosition, analysis::PackedPoint offset)
{
    const std::int32_t px = withoutPosition ? 0 : util::pointX(polygon.Position);
    const std::int32_t py = withoutPosition ? 0 : util::pointY(polygon.Position);
    return mapPoints(transform, polygon, px, py, offset, Q14);
}

QRectF mapBox(const ImageViewTransform& transform, const analysis::Polygon& polygon)
{
    const std::int32_t px = util::pointX(polygon.Position);
    const std::int32_t py = util::pointY(polygon.Position);
    const QPointF topLeft = mapped(transform, add16(polygon.Left, px), add16(polygon.Top, py));
    const QPointF bottomRight =
        mapped(transform, add16(polygon.Right, px), add16(polygon.Bottom, py));
    return QRectF(topLeft, QSizeF(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

QPolygonF fourierOutline(const ImageViewTransform& transform,
                         const analysis::FourierDescriptor& descriptor, std::int16_t orders)
{
    analysis::Polygon outline;
    analysis::fourierDescriptorOutline(descriptor, orders, outline);
    // The rebuilt points are in the coefficients' Q15 units, made relative to the outline's
    // centre by Polygon::update; added back in 16 bits they are the points the inverse
    // transform gave, whose order-0 term is the object's position.
    return mapPoints(transform, outline, util::pointX(outline.Position),
                     util::pointY(outline.Position), 0, Q15);
}

QPolygonF fourierOutline(const ImageViewTransform& transform, const analysis::FrameObject& object)
{
    return fourierOutline(transform, object.FourierDescriptor, -1);
}

} // namespace quorva::gui
