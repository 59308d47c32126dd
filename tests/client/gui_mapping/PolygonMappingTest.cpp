/*
 * Checks how packed outlines become pixel positions, using one fixed view whose results can be
 * worked out by hand. Points are two signed 16-bit halves in Q14, where 16384 is one image unit.
 * The first tests feed single points and a hand-set box through the mapping and compare exact
 * pixels. The Fourier tests go round a loop: an ellipse is analysed into a descriptor, rebuilt
 * from it, and the bounding boxes of both outlines are compared within a tolerance.
 */
#include <QTest>
#include <cmath>
#include <numbers>

#include "client/gui/PolygonMapping.h"
#include "tests/support/gui/NearRects.h"
#include "vision/analysis/FourierDescriptor.h"
#include "vision/util/FixedPoint.h"

using quorva::analysis::Polygon;
using quorva::gui::ImageViewTransform;
using quorva::util::packPoint;

namespace {

// Image units (-1, -0.75) to (1, 0.75) on 400 x 300 pixels: 200 pixels per unit.
ImageViewTransform view()
{
    // The 2.0 x 1.5 units cover 400 x 300 pixels, so pixel x = (x + 1) * 200 and pixel y = (y +
    // 0.75) * 200. The expected values below rely on this.
    return ImageViewTransform(QRectF(-1.0, -0.75, 2.0, 1.5), QRectF(0, 0, 400, 300), true);
}

Polygon onePoint(std::int32_t position, std::int32_t point)
{
    // One point without a call of update(), so Position and the point keep exactly the packed
    // values the row gives.
    Polygon polygon(1);
    polygon.Position = position;
    polygon.points[0] = point;
    return polygon;
}

// A closed ellipse of 200 points about (cx, cy), half axes rx and ry turned by angle (image
// units), as an analysed outline: Q14 points relative to its centre.
Polygon ellipse(double cx, double cy, double rx, double ry, double angle)
{
    Polygon polygon(200);
    for (int i = 0; i < 200; ++i) {
        // The remainder by 199 makes point 199 repeat point 0, which closes the outline.
        const double t = 2.0 * std::numbers::pi * (i % 199) / 199.0;
        const double x = rx * std::cos(t);
        const double y = ry * std::sin(t);
        // The largest coordinate used below is about 0.6 + 0.3 = 0.9 units, or 14746 in Q14, well
        // inside the 16 bits that the cast keeps.
        polygon.points[i] =
            packPoint(static_cast<std::int16_t>(
                          std::lround((cx + x * std::cos(angle) - y * std::sin(angle)) * 16384.0)),
                      static_cast<std::int16_t>(
                          std::lround((cy + x * std::sin(angle) + y * std::cos(angle)) * 16384.0)));
    }
    polygon.update();
    return polygon;
}

} // namespace

class PolygonMappingTest : public QObject {
    Q_OBJECT

private slots:
    void mapPolygon_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("point");
        QTest::addColumn<bool>("withoutPosition");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QPointF>("expected");

        // Position x 8192 is 0.5 units and point y 4096 is 0.25, so x = (0.5 + 1) * 200 = 300 and
        // y = (0.25 + 0.75) * 200 = 200. Without the position x falls back to 200; the offset of
        // -1 unit moves it from 300 to 100.
        QTest::newRow("with position")
            << packPoint(8192, 0) << packPoint(0, 4096) << false << 0 << QPointF(300, 200);
        QTest::newRow("without position")
            << packPoint(8192, 0) << packPoint(0, 4096) << true << 0 << QPointF(200, 200);
        QTest::newRow("offset") << packPoint(8192, 0) << packPoint(0, 4096) << false
                                << packPoint(-16384, 0) << QPointF(100, 200);
        // 12288 + 24576 = 36864 wraps to -28672 in 16 bits (-1.75 units).
        QTest::newRow("sums wrap in 16 bits")
            << packPoint(12288, 0) << packPoint(24576, 0) << false << 0 << QPointF(-150, 150);
    }

    void mapPolygon()
    {
        QFETCH(int, position);
        QFETCH(int, point);
        QFETCH(bool, withoutPosition);
        QFETCH(int, offset);
        QFETCH(QPointF, expected);
        const QPolygonF mapped =
            quorva::gui::mapPolygon(view(), onePoint(position, point), withoutPosition, offset);
        QCOMPARE(mapped.size(), 1);
        QCOMPARE(mapped.front(), expected);
    }

    void emptyPolygonMapsToNothing()
    {
        QVERIFY(quorva::gui::mapPolygon(view(), Polygon()).isEmpty());
    }

    void mapBoxSpansTheBoundingBox()
    {
        // The edges are relative to Position: left is 0.5 - 0.25 = 0.25 units, pixel 250, and
        // right is 0.75, pixel 350. Top -0.25 gives pixel 100 and bottom 0.5 gives 250, hence a
        // box of 100 x 150.
        Polygon polygon = onePoint(packPoint(8192, 0), 0);
        polygon.Left = -4096;
        polygon.Top = -4096;
        polygon.Right = 4096;
        polygon.Bottom = 8192;
        const QRectF box = quorva::gui::mapBox(view(), polygon);
        QCOMPARE(box, QRectF(250, 100, 100, 150));
    }

    void fourierOutlineCoversItsOutline_data()
    {
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("ry");
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("orders");

        // Order count -1 puts no limit of three on the rebuild, which a true ellipse with half
        // axes 0.3 and 0.15 is run through at several places and angles.
        QTest::newRow("at the image centre") << 0.0 << 0.0 << 0.15 << 0.0 << -1;
        QTest::newRow("right of and above the centre") << 0.55 << -0.35 << 0.15 << 0.0 << -1;
        QTest::newRow("turned, lower left") << -0.6 << 0.4 << 0.15 << 0.7 << -1;
        // Orders -1, 0 and +1 alone rebuild a circle.
        QTest::newRow("circle from three coefficients") << 0.55 << 0.3 << 0.3 << 0.0 << 3;
    }

    void fourierOutlineCoversItsOutline()
    {
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, ry);
        QFETCH(double, angle);
        QFETCH(int, orders);
        const Polygon outline = ellipse(cx, cy, 0.3, ry, angle);
        quorva::analysis::FourierDescriptor descriptor;
        quorva::analysis::FourierDescriptor::compute(outline, descriptor);

        // The original outline passes through the same view, so both boxes are in pixels and
        // differ just by what the descriptor loses.
        const QRectF expected = quorva::gui::mapPolygon(view(), outline).boundingRect();
        const QRectF rebuilt =
            quorva::gui::fourierOutline(view(), descriptor, static_cast<std::int16_t>(orders))
                .boundingRect();
        // 200 pixels per unit: within one pixel on every side.
        QString text;
        QVERIFY2(quorva::test::nearRects(rebuilt, expected, 1.0, text), qPrintable(text));
    }

    void fourierOutlineHasAtLeastThreePoints()
    {
        // A descriptor that was never computed still gives three points, so callers get a drawable
        // outline instead of an empty one, whether orders are limited or not.
        const quorva::analysis::FourierDescriptor empty;
        QCOMPARE(quorva::gui::fourierOutline(view(), empty, 3).size(), 3);
        QCOMPARE(quorva::gui::fourierOutline(view(), empty, -1).size(), 3);
    }
};

QTEST_MAIN(PolygonMappingTest)
#include "PolygonMappingTest.moc"
