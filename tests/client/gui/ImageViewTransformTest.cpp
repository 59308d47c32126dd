/*
 * Checks the mapping between image coordinates and widget pixels in both directions. A transform
 * is built from an image rectangle, a widget rectangle and a flag for keeping the aspect ratio; it
 * then offers the rectangle actually used and two matrices that undo each other. Degenerate
 * rectangles are tried too, since scaling by their sizes could divide by zero.
 */
#include <QTest>
#include <cmath>

#include "client/gui/ImageViewTransform.h"

using quorva::gui::ImageViewTransform;

class ImageViewTransformTest : public QObject {
    Q_OBJECT

private slots:
    void keepAspect_data()
    {
        QTest::addColumn<QRectF>("image");
        QTest::addColumn<QRectF>("widget");
        QTest::addColumn<QRectF>("expectedWidget");
        QTest::addColumn<QPointF>("imagePoint");
        QTest::addColumn<QPointF>("expectedPoint");

        // A 4:3 image centred on the origin, so image point (0, 0) falls in the middle of the used
        // rectangle.
        const QRectF image43(-1.0, -0.75, 2.0, 1.5);
        // The width limits the scale: 400 / 2 = 200 pixels per unit, so the height becomes 1.5 *
        // 200 = 300.
        QTest::newRow("square widget narrows height")
            << image43 << QRectF(0, 0, 400, 400) << QRectF(0, 0, 400, 300) << QPointF(0, 0)
            << QPointF(200, 150);
        // Here the height limits it: 300 / 1.5 = 200 per unit, so the width is 400. The rectangle
        // keeps its top left corner at (10, 20) and is not centred.
        QTest::newRow("wide widget narrows width")
            << image43 << QRectF(10, 20, 800, 300) << QRectF(10, 20, 400, 300) << QPointF(1, 0.75)
            << QPointF(410, 320);
        QTest::newRow("same aspect unchanged")
            << image43 << QRectF(0, 0, 640, 480) << QRectF(0, 0, 640, 480) << QPointF(-1, -0.75)
            << QPointF(0, 0);
        QTest::newRow("tall widget narrows height")
            << image43 << QRectF(0, 0, 200, 900) << QRectF(0, 0, 200, 150) << QPointF(0.5, 0)
            << QPointF(150, 75);
    }

    void keepAspect()
    {
        QFETCH(QRectF, image);
        QFETCH(QRectF, widget);
        QFETCH(QRectF, expectedWidget);
        QFETCH(QPointF, imagePoint);
        QFETCH(QPointF, expectedPoint);

        const ImageViewTransform t(image, widget, true);
        QCOMPARE(t.widgetRect, expectedWidget);
        QCOMPARE(t.imageToWidget.map(imagePoint), expectedPoint);
        // The inverse brings the widget point back to the image point.
        const QPointF back = t.widgetToImage.map(expectedPoint);
        // An absolute tolerance, because several expected coordinates are 0, where a relative
        // comparison is of no use.
        QVERIFY(std::abs(back.x() - imagePoint.x()) < 1e-9);
        QVERIFY(std::abs(back.y() - imagePoint.y()) < 1e-9);
    }

    void withoutAspectStretches()
    {
        const ImageViewTransform t(QRectF(-1, -0.75, 2, 1.5), QRectF(0, 0, 400, 400), false);
        QCOMPARE(t.widgetRect, QRectF(0, 0, 400, 400));
        // The axes scale apart, 200 pixels per unit across and about 267 down, so the image corner
        // meets the widget corner.
        QCOMPARE(t.imageToWidget.map(QPointF(1, 0.75)), QPointF(400, 400));
    }

    void emptyRectanglesGiveFiniteMapping_data()
    {
        QTest::addColumn<QRectF>("image");
        QTest::addColumn<QRectF>("widget");
        QTest::newRow("empty widget") << QRectF(-1, -0.75, 2, 1.5) << QRectF(0, 0, 0, 0);
        QTest::newRow("empty image") << QRectF(0, 0, 0, 0) << QRectF(0, 0, 400, 300);
        QTest::newRow("zero-height widget") << QRectF(-1, -0.75, 2, 1.5) << QRectF(0, 0, 400, 0);
    }

    void emptyRectanglesGiveFiniteMapping()
    {
        QFETCH(QRectF, image);
        QFETCH(QRectF, widget);
        // Both modes are tried, as the aspect computation adds divisions of its own.
        for (bool keep : {true, false}) {
            const ImageViewTransform t(image, widget, keep);
            const QPointF p = t.imageToWidget.map(QPointF(0.5, 0.5));
            const QPointF q = t.widgetToImage.map(QPointF(10, 10));
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
            QVERIFY(std::isfinite(q.x()) && std::isfinite(q.y()));
            QVERIFY(std::isfinite(t.widgetRect.width()) && std::isfinite(t.widgetRect.height()));
        }
    }
};

QTEST_MAIN(ImageViewTransformTest)
#include "ImageViewTransformTest.moc"
