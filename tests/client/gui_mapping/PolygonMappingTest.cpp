#include <QTest>

#include "client/gui/PolygonMapping.h"
#include "vision/util/FixedPoint.h"

using quorva::analysis::Polygon;
using quorva::gui::ImageViewTransform;
using quorva::util::packPoint;

namespace {

// Image units (-1, -0.75) to (1, 0.75) on 400 x 300 pixels: 200 pixels per unit.
ImageViewTransform view()
{
    return ImageViewTransform(QRectF(-1.0, -0.75, 2.0, 1.5), QRectF(0, 0, 400, 300), true);
}

Polygon onePoint(std::int32_t position, std::int32_t point)
{
    Polygon polygon(1);
    polygon.Position = position;
    polygon.points[0] = point;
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
        Polygon polygon = onePoint(packPoint(8192, 0), 0);
        polygon.Left = -4096;
        polygon.Top = -4096;
        polygon.Right = 4096;
        polygon.Bottom = 8192;
        const QRectF box = quorva::gui::mapBox(view(), polygon);
        QCOMPARE(box, QRectF(250, 100, 100, 150));
    }

    void fourierOutlineHasAtLeastThreePoints()
    {
        const quorva::analysis::FourierDescriptor empty;
        QCOMPARE(quorva::gui::fourierOutline(view(), empty, 3).size(), 3);
        QCOMPARE(quorva::gui::fourierOutline(view(), empty, -1).size(), 3);
    }
};

QTEST_MAIN(PolygonMappingTest)
#include "PolygonMappingTest.moc"
