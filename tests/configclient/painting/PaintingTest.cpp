// Drawing helpers of the task views, checked on the pixels they paint into a QImage.

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "client/gui/ImageConversion.h"
#include "client/gui/ImageViewTransform.h"
#include "configclient/tasks/painting/LabelLayout.h"
#include "configclient/tasks/painting/Painting.h"
#include "vision/analysis/FrameObject.h"
#include "vision/analysis/Polygon.h"
#include "vision/image/Image.h"
#include "vision/util/FixedPoint.h"

using namespace dolvane::tasks::painting;
using quorva::gui::ImageViewTransform;
using quorva::image::Image;

namespace {

const quorva::database::Transform::Matrix Identity{32768, 0, 0, 32768, 0, 0};
// One image unit is 100 world units (mm).
const quorva::database::Transform::Matrix HundredMm{3276800, 0, 0, 3276800, 0, 0};
const quorva::database::Transform::Matrix Singular{32768, 65536, 16384, 32768, 0, 0};

// A canvas of the given size with a view mapping of a 640 x 480 image fitted into it.
struct Canvas {
    explicit Canvas(int width = 640, int height = 480, QColor background = Qt::black)
        : image(width, height, QImage::Format_ARGB32),
          mapping(QRectF(-1.0, -0.75, 2.0, 1.5), QRectF(0, 0, width, height), true)
    {
        image.fill(background);
    }

    // Opens a view painter on the image; painting ends when the returned painter is destroyed.
    std::unique_ptr<ViewPainter> begin()
    {
        auto painter = std::make_unique<ViewPainter>();
        beginPainter(*painter, &image, &mapping);
        return painter;
    }

    QColor at(int x, int y) const { return QColor::fromRgba(image.pixel(x, y)); }

    QImage image;
    ImageViewTransform mapping;
};

// Q14 image coordinate of a pixel position of a 640-wide image.
std::int16_t q14(double pixel, double centre)
{
    return static_cast<std::int16_t>(std::lround((pixel - centre) / 320.0 * 16384.0));
}

// An outline of the rectangle (pixels of a 640 x 480 image), closed.
quorva::analysis::Polygon rectangle(double x0, double y0, double x1, double y1)
{
    quorva::analysis::Polygon polygon(5);
    const double xs[] = {x0, x1, x1, x0, x0};
    const double ys[] = {y0, y0, y1, y1, y0};
    for (int i = 0; i < 5; ++i) {
        polygon.points[i] = quorva::util::packPoint(q14(xs[i], 320.0), q14(ys[i], 240.0));
    }
    polygon.update();
    return polygon;
}

// The same rectangle traced with `count` points (the last repeating the first), as a reader may
// deliver it.
quorva::analysis::Polygon denseRectangle(double x0, double y0, double x1, double y1, int count)
{
    quorva::analysis::Polygon polygon(count);
    const double w = x1 - x0;
    const double h = y1 - y0;
    for (int i = 0; i < count; ++i) {
        double d = 2.0 * (w + h) * (i % (count - 1)) / (count - 1);
        double x = x0;
        double y = y0;
        if (d < w) {
            x += d;
        } else if ((d -= w) < h) {
            x = x1;
            y += d;
        } else if ((d -= h) < w) {
            x = x1 - d;
            y = y1;
        } else {
            y = y1 - (d - w);
        }
        polygon.points[i] = quorva::util::packPoint(q14(x, 320.0), q14(y, 240.0));
    }
    polygon.update();
    return polygon;
}

// An object of that outline with one inner contour, the square (150, 150)-(250, 250).
quorva::analysis::FrameObject objectWithHole(const quorva::analysis::Polygon& outline)
{
    quorva::analysis::FrameObject object;
    object.Polygon = outline;
    quorva::analysis::Polygon hole = rectangle(150, 150, 250, 250);
    // Inner contours are relative to the object's position.
    hole.Position = quorva::util::packPoint(
        static_cast<std::int16_t>(quorva::util::pointX(hole.Position) -
                                  quorva::util::pointX(object.Polygon.Position)),
        static_cast<std::int16_t>(quorva::util::pointY(hole.Position) -
                                  quorva::util::pointY(object.Polygon.Position)));
    object.InnerContours[0] = hole;
    object.InnerContourCount = 1;
    return object;
}

bool near(const QColor& a, const QColor& b, int tolerance = 1)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

int countPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(QColor::fromRgba(image.pixel(x, y)))) {
                ++n;
            }
        }
    }
    return n;
}

// The recolouring as first written: pixel by pixel through QImage::pixel and setPixel.
QImage referenceOverlay(const Image& binarized)
{
    QImage overlay = quorva::gui::toQImage(binarized).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < overlay.height(); ++y) {
        for (int x = 0; x < overlay.width(); ++x) {
            overlay.setPixel(x, y, overlay.pixel(x, y) == 0xFF000000u ? 0u : ThresholdTint);
        }
    }
    return overlay;
}

} // namespace

class PaintingTest : public QObject {
    Q_OBJECT

private slots:
    void vectorLength_data();
    void vectorLength();
    void objectColoursByState_data();
    void objectColoursByState();
    void fittedImageMargin_data();
    void fittedImageMargin();
    void cameraImageIsDrawnPixelForPixel();
    void thresholdOverlayMatchesPixelByPixelRecolouring_data();
    void thresholdOverlayMatchesPixelByPixelRecolouring();
    void thresholdImageTintsObjectPixels();
    void gridSpacingKeepsLinesApart_data();
    void gridSpacingKeepsLinesApart();
    void worldOverlaysFollowTheMatrix_data();
    void worldOverlaysFollowTheMatrix();
    void objectLabelStaysInsideViewport_data();
    void objectLabelStaysInsideViewport();
    void objectLabelKeepsLongCoordinatesApart();
    void objectAreaLeavesHolesOpen_data();
    void objectAreaLeavesHolesOpen();
    void innerContourLinesStopAtTheLineBudget();
    void visibleOutlineDropsWhatNoPixelShows_data();
    void visibleOutlineDropsWhatNoPixelShows();
    void labelLayoutFindsFreeSpots_data();
    void labelLayoutFindsFreeSpots();
    void labelLayoutPacksACrowdedView();
    void arrowHead_data();
    void arrowHead();
    void calibrationMarkTagOnlyForText_data();
    void calibrationMarkTagOnlyForText();
    void markersAndFrame();
    void notConnectedPicture();
};

void PaintingTest::vectorLength_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("unit x") << 32768 << 0 << (qint64(1) << 30);
    QTest::newRow("zero") << 0 << 0 << qint64(0);
    QTest::newRow("negative unit y") << 0 << -32768 << (qint64(1) << 30);
    QTest::newRow("3-4-5") << 3 * 32768 << 4 * 32768 << 5 * (qint64(1) << 30);
    // The squares of the smallest int32 add up to 2^63, past int64.
    QTest::newRow("extremes") << std::numeric_limits<int>::min() << std::numeric_limits<int>::min()
                              << static_cast<qint64>(
                                     std::sqrt(std::ldexp(1.0, 63) * std::ldexp(1.0, -30)) *
                                         std::ldexp(1.0, 30) +
                                     0.5);
}

void PaintingTest::vectorLength()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(qint64, expected);
    QCOMPARE(fixedPointVectorLength(x, y), expected);
    QCOMPARE(dolvane::fixedPointVectorLength(x, y), expected);
}

void PaintingTest::objectColoursByState_data()
{
    QTest::addColumn<bool>("clipped");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("mid");
    QTest::newRow("unmatched") << false << false << false << false << QColor(130, 130, 255, 196);
    QTest::newRow("unmatched selected wins over highlighted")
        << false << false << true << true << QColor(200, 50, 240, 196);
    QTest::newRow("matched highlighted")
        << false << true << true << false << QColor(110, 195, 85, 196);
    QTest::newRow("matched selected")
        << false << true << false << true << QColor(120, 225, 35, 196);
    QTest::newRow("clipped wins over matched, half opaque")
        << true << true << false << false << QColor(250, 80, 100, 98);
    QTest::newRow("clipped selected") << true << false << true << true << QColor(250, 80, 150, 196);
}

void PaintingTest::objectColoursByState()
{
    QFETCH(bool, clipped);
    QFETCH(bool, matched);
    QFETCH(bool, highlighted);
    QFETCH(bool, selected);
    QFETCH(QColor, mid);
    const ColourTriple& triple = objectColours(clipped, matched, highlighted, selected);
    QCOMPARE(triple.mid, mid);
    ColourTriple copy;
    copyColourTriple(copy, triple);
    QCOMPARE(copy.light, triple.light);
    QCOMPARE(copy.mid, triple.mid);
    QCOMPARE(copy.dark, triple.dark);
}

void PaintingTest::fittedImageMargin_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QPoint>("marginPixel");
    QTest::addColumn<bool>("dotted");
    // 400 x 240: the 4:3 image area is 320 wide, the right margin 80.
    QTest::newRow("right margin") << QSize(400, 240) << QPoint(360, 100) << true;
    // 320 x 400: the area is 240 high, the lower margin 160.
    QTest::newRow("lower margin") << QSize(320, 400) << QPoint(160, 320) << true;
    // 321 x 300: area width 320 + 1 is not below 321, so no right margin: the lower one instead.
    QTest::newRow("one pixel short of a right margin")
        << QSize(321, 300) << QPoint(160, 280) << true;
    // 321 x 241: neither margin.
    QTest::newRow("no margin") << QSize(321, 241) << QPoint(160, 120) << false;
}

void PaintingTest::fittedImageMargin()
{
    QFETCH(QSize, canvas);
    QFETCH(QPoint, marginPixel);
    QFETCH(bool, dotted);
    Canvas c(canvas.width(), canvas.height());
    {
        auto painter = c.begin();
        drawImageFitted(*painter, nullptr);
    }
    // No image: a white area with a black frame.
    QCOMPARE(c.at(100, 100), QColor(Qt::white));
    QVERIFY(c.at(0, 100).red() < 128);
    const auto isGrey = [](QColor p) { return near(p, QColor(191, 192, 195)); };
    if (dotted) {
        const QRect block(marginPixel - QPoint(4, 4), QSize(9, 9));
        const int white =
            countPixels(c.image, block, [](QColor p) { return p == QColor(Qt::white); });
        QVERIFY2(countPixels(c.image, block, isGrey) > 0 && white > 0,
                 "the margin holds grey dots on white");
    } else {
        QCOMPARE(countPixels(c.image, c.image.rect(), isGrey), 0);
    }
}

void PaintingTest::cameraImageIsDrawnPixelForPixel()
{
    Image image(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            image.data()[y * 640 + x] = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
        }
    }
    Canvas c(640, 480);
    {
        auto painter = c.begin();
        drawCameraImage(*painter, image);
    }
    // Inside the frame every pixel is the image's grey value.
    for (const QPoint p : {QPoint(1, 1), QPoint(10, 20), QPoint(333, 222), QPoint(638, 478)}) {
        const int v = (p.x() * 7 + p.y() * 3) & 0xFF;
        QCOMPARE(c.at(p.x(), p.y()), QColor(v, v, v));
    }
}

void PaintingTest::thresholdOverlayMatchesPixelByPixelRecolouring_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("format");
    QTest::newRow("binarized, one channel") << 1 << int(Image::FormatGrey);
    QTest::newRow("interleaved RGB") << 3 << int(Image::FormatInterleaved);
    QTest::newRow("planar RGB") << 3 << int(Image::FormatPlanar);
}

void PaintingTest::thresholdOverlayMatchesPixelByPixelRecolouring()
{
    QFETCH(int, channels);
    QFETCH(int, format);
    Image image(37, 23, static_cast<std::uint8_t>(channels), format,
                channels == 1 ? Image::ColourSpaceGrey : Image::ColourSpaceRgb);
    for (std::int32_t i = 0; i < image.sizeInBytes(); ++i) {
        // Mostly 0 and 255, some other values and isolated non-zero channels.
        image.data()[i] = static_cast<std::uint8_t>((i % 5 == 0) ? 255 : (i % 11 == 0 ? 1 : 0));
    }
    const QImage fast = thresholdOverlay(image);
    const QImage reference = referenceOverlay(image);
    QCOMPARE(fast.size(), reference.size());
    QCOMPARE(fast.format(), reference.format());
    QCOMPARE(fast, reference);
    QVERIFY(thresholdOverlay(Image()).isNull());
}

void PaintingTest::thresholdImageTintsObjectPixels()
{
    Image original(640, 480);
    original.fill(100);
    Image binarized(640, 480, 1, Image::FormatGrey, Image::ColourSpaceGrey, Image::Init::Cleared);
    for (int y = 100; y < 200; ++y) {
        for (int x = 300; x < 400; ++x) {
            binarized.data()[y * 640 + x] = 255;
        }
    }
    Canvas c(640, 480);
    {
        auto painter = c.begin();
        drawThresholdImage(*painter, original, binarized);
    }
    QCOMPARE(c.at(50, 50), QColor(100, 100, 100));
    const double a = 96.0 / 255.0;
    const QColor tinted(static_cast<int>(std::lround(240 * a + 100 * (1 - a))),
                        static_cast<int>(std::lround(0 * a + 100 * (1 - a))),
                        static_cast<int>(std::lround(145 * a + 100 * (1 - a))));
    QVERIFY2(near(c.at(350, 150), tinted), qPrintable(c.at(350, 150).name()));
}

void PaintingTest::gridSpacingKeepsLinesApart_data()
{
    QTest::addColumn<QRectF>("world");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("expected");
    QTest::newRow("sparse grid unchanged")
        << QRectF(0, 0, 200, 150) << QRectF(0, 0, 640, 480) << 10.0 << 10.0;
    QTest::newRow("zero spacing is 10")
        << QRectF(0, 0, 200, 150) << QRectF(0, 0, 640, 480) << 0.0 << 10.0;
    QTest::newRow("negative spacing is 10")
        << QRectF(0, 0, 200, 150) << QRectF(0, 0, 640, 480) << -3.0 << 10.0;
    // 1000 world units over 500 pixels allow 100 lines: 1 -> 16 (62 lines).
    QTest::newRow("dense grid doubled")
        << QRectF(0, 0, 1000, 10) << QRectF(0, 0, 500, 10) << 1.0 << 16.0;
    QTest::newRow("exactly at the limit")
        << QRectF(0, 0, 100, 10) << QRectF(0, 0, 500, 10) << 1.0 << 1.0;
}

void PaintingTest::gridSpacingKeepsLinesApart()
{
    QFETCH(QRectF, world);
    QFETCH(QRectF, area);
    QFETCH(double, spacing);
    QFETCH(double, expected);
    QCOMPARE(gridSpacing(world, area, spacing), expected);
}

void PaintingTest::worldOverlaysFollowTheMatrix_data()
{
    QTest::addColumn<bool>("axes");
    QTest::addColumn<bool>("singular");
    QTest::newRow("axes") << true << false;
    QTest::newRow("grid") << false << false;
    QTest::newRow("axes of a singular matrix") << true << true;
    QTest::newRow("grid of a singular matrix") << false << true;
}

void PaintingTest::worldOverlaysFollowTheMatrix()
{
    QFETCH(bool, axes);
    QFETCH(bool, singular);
    Canvas c(640, 480);
    const auto& matrix = singular ? Singular : HundredMm;
    {
        auto painter = c.begin();
        if (axes) {
            drawCoordinateAxes(*painter, matrix, QColor(0, 160, 200));
        } else {
            drawGridLines(*painter, matrix, QColor(255, 255, 255), 10.0);
        }
    }
    const auto lit = [](QColor p) { return p.red() > 40 || p.green() > 40 || p.blue() > 40; };
    const int total = countPixels(c.image, c.image.rect(), lit);
    if (singular) {
        QCOMPARE(total, 0);
        return;
    }
    // The world origin is the image centre: the Y axis (or grid line x = 0) runs down x = 320.
    const int onVerticalAxis = countPixels(c.image, QRect(319, 0, 2, 480), lit);
    QVERIFY2(onVerticalAxis > (axes ? 400 : 150), qPrintable(QString::number(onVerticalAxis)));
    if (axes) {
        // Labels lie beside the positive halves: "X" above the axis near the right edge.
        QVERIFY(countPixels(c.image, QRect(622, 212, 18, 20), lit) > 0);
        QVERIFY(countPixels(c.image, QRect(0, 0, 300, 230), lit) == 0);
    } else {
        // 200 mm over 640 pixels at a spacing of 10: a line every 32 pixels, x = 352 is one.
        QVERIFY(countPixels(c.image, QRect(351, 0, 2, 480), lit) > 150);
        // Between two vertical lines only the crossings of the 15 horizontal ones.
        QVERIFY(countPixels(c.image, QRect(334, 0, 2, 480), lit) < 40);
    }
}

void PaintingTest::objectLabelStaysInsideViewport_data()
{
    QTest::addColumn<double>("worldX");
    QTest::addColumn<double>("worldY");
    QTest::addColumn<QPoint>("boxTopLeft");
    // World = image units (identity); (0, 0) is pixel (320, 240); the box starts 5 pixels on.
    QTest::newRow("free") << 0.0 << 0.0 << QPoint(325, 245);
    // Near the right edge: pushed left so that it ends 3 pixels inside (640 - 3 - 150).
    QTest::newRow("right edge") << 0.95 << 0.0 << QPoint(487, 245);
    // Near the bottom edge: pushed up to 480 - 3 - 52.
    QTest::newRow("bottom edge") << 0.0 << 0.7 << QPoint(325, 425);
    // Near the left and top edges nothing moves.
    QTest::newRow("top-left") << -0.99 << -0.74 << QPoint(8, 8);
}

void PaintingTest::objectLabelStaysInsideViewport()
{
    QFETCH(double, worldX);
    QFETCH(double, worldY);
    QFETCH(QPoint, boxTopLeft);
    quorva::database::Matching matching;
    matching.TemplateID = -1;
    matching.PositionX = static_cast<std::int32_t>(std::lround(worldX * 2097152.0));
    matching.PositionY = static_cast<std::int32_t>(std::lround(worldY * 2097152.0));
    Canvas c(640, 480);
    {
        auto painter = c.begin();
        drawObjectLabel(*painter, matching, Identity);
    }
    // The box is mostly white (alpha 200 over black); its rows start at the expected corner.
    const QRect inner(boxTopLeft + QPoint(3, 3), QSize(144, 46));
    const int whiteish =
        countPixels(c.image, inner, [](QColor p) { return p.red() > 190 && p.green() > 190; });
    QVERIFY2(whiteish > inner.width() * inner.height() / 2, qPrintable(QString::number(whiteish)));
    QCOMPARE(countPixels(c.image, QRect(boxTopLeft - QPoint(3, 3), QSize(2, 2)),
                         [](QColor p) { return p.red() > 190 && p.green() > 190; }),
             0);
    // An unmatched object's texts are dark red.
    const int darkRed = countPixels(
        c.image, inner, [](QColor p) { return p.red() > 100 && p.green() < 90 && p.blue() < 90; });
    QVERIFY(darkRed > 10);
    // A singular matrix places nothing.
    Canvas s(640, 480);
    {
        auto painter = s.begin();
        drawObjectLabel(*painter, matching, Singular);
    }
    QCOMPARE(
        countPixels(s.image, s.image.rect(), [](QColor p) { return p.red() > 0 || p.green() > 0; }),
        0);
}

void PaintingTest::objectLabelKeepsLongCoordinatesApart()
{
    // The longest texts the label can get: -1000 mm on both axes, at the image centre.
    const quorva::database::Transform::Matrix shifted{32768,        0, 0, 32768, -1000 * 32768,
                                                      -1000 * 32768};
    quorva::database::Matching matching;
    matching.TemplateID = 3;
    matching.Error = 100;
    matching.PositionX = -1000 * 2097152;
    matching.PositionY = -1000 * 2097152;
    Canvas c(640, 480);
    {
        auto painter = c.begin();
        drawObjectLabel(*painter, matching, shifted);
    }
    // Columns of the first text row that hold dark text pixels, left to right.
    const auto isText = [](QColor p) { return p.red() < 120 && p.green() > 40; };
    std::vector<int> columns;
    for (int x = 325; x < 640; ++x) {
        if (countPixels(c.image, QRect(x, 248, 1, 13), isText) > 0) {
            columns.push_back(x);
        }
    }
    QVERIFY(!columns.empty());
    // "X: -1000.00000" and "Y: -1000.00000" side by side, not drawn over each other.
    const QFontMetricsF metrics{QFont()};
    const double both =
        metrics.horizontalAdvance("X: -1000.00000") + metrics.horizontalAdvance("Y: -1000.00000");
    QVERIFY2(columns.back() - columns.front() >= both,
             qPrintable(QString("%1 < %2").arg(columns.back() - columns.front()).arg(both)));
    // The box grew to the right with them: its white reaches past the usual 150 pixels.
    QVERIFY(countPixels(c.image, QRect(325 + 155, 250, 4, 30),
                        [](QColor p) { return p.red() > 190 && p.green() > 190; }) > 0);
}

void PaintingTest::objectAreaLeavesHolesOpen_data()
{
    QTest::addColumn<bool>("innerContours");
    QTest::addColumn<bool>("clipped");
    QTest::addColumn<int>("outlinePoints");
    QTest::addColumn<bool>("holeFilled");
    QTest::newRow("with inner contours") << true << false << 5 << false;
    QTest::newRow("without inner contours") << false << false << 5 << true;
    QTest::newRow("clipped with inner contours") << true << true << 5 << false;
    // More points than the analyzer puts into a frame: filled whole, the hole outlined.
    QTest::newRow("over-full object") << true << false << 1100 << true;
}

void PaintingTest::objectAreaLeavesHolesOpen()
{
    QFETCH(bool, innerContours);
    QFETCH(bool, clipped);
    QFETCH(int, outlinePoints);
    QFETCH(bool, holeFilled);
    quorva::analysis::FrameObject object =
        objectWithHole(outlinePoints == 5 ? rectangle(100, 100, 300, 300)
                                          : denseRectangle(100, 100, 300, 300, outlinePoints));
    object.Clipped = clipped;

    Canvas c(640, 480, Qt::white);
    {
        auto painter = c.begin();
        painter->painter.setPen(QPen(Qt::black, 5));
        drawObjectArea(*painter, object, innerContours, false, false, false);
        // The caller's pen survives.
        QCOMPARE(painter->painter.pen().width(), 5);
    }
    QCOMPARE(c.at(200, 200) != QColor(Qt::white), holeFilled);
    if (innerContours) {
        // The inner contour's line (dashes start at its first point) is dark blue.
        bool line = false;
        for (int y = 149; y <= 151; ++y) {
            line = line || c.at(152, y).blue() > c.at(152, y).red() + 30;
        }
        QVERIFY2(line, "no inner-contour line");
    }
    const QColor fill = c.at(120, 280);
    QVERIFY(fill != QColor(Qt::white));
    if (clipped) {
        QVERIFY2(fill.red() > fill.blue(), "clipped objects are red");
    } else {
        QVERIFY2(fill.blue() > fill.red(), "unmatched objects are blue");
    }
}

void PaintingTest::innerContourLinesStopAtTheLineBudget()
{
    const quorva::analysis::FrameObject object = objectWithHole(rectangle(100, 100, 300, 300));
    {
        // A paint starts with the image area's pixels as its budget.
        Canvas c;
        QCOMPARE(c.begin()->lineBudget, 640.0 * 480.0);
    }
    const auto paint = [&object](bool spent) {
        Canvas c(640, 480, Qt::white);
        auto painter = c.begin();
        if (spent) {
            painter->lineBudget = 0.0;
        }
        drawObjectArea(*painter, object, true, false, false, false);
        painter.reset();
        return c;
    };
    const Canvas withLines = paint(false);
    const Canvas spent = paint(true);
    // The hole stays open either way; only with budget left is its edge drawn over.
    QCOMPARE(spent.at(200, 200), QColor(Qt::white));
    QCOMPARE(spent.at(152, 150), QColor(Qt::white));
    QVERIFY(withLines.at(152, 150) != QColor(Qt::white));
}

void PaintingTest::visibleOutlineDropsWhatNoPixelShows_data()
{
    QTest::addColumn<QPolygonF>("outline");
    QTest::addColumn<bool>("unchanged");
    QPolygonF square{{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
    QTest::newRow("points farther apart than pixels") << square << true;
    QTest::newRow("three points") << QPolygonF{{0, 0}, {0.1, 0}, {0, 0}} << true;
    QPolygonF ring;
    for (int i = 0; i < 1024; ++i) {
        const double a = 2.0 * std::acos(-1.0) * (i % 1023) / 1023.0;
        ring.append(QPointF(100 + 3 * std::cos(a), 100 + 3 * std::sin(a)));
    }
    QTest::newRow("1024 points round 3 pixels") << ring << false;
    QPolygonF corner{{0, 0}, {0.2, 0}, {0.4, 0}, {0.6, 0}, {0.8, 0}, {0.8, 0.2}, {0, 0}};
    QTest::newRow("a pixel's worth of points") << corner << false;
}

void PaintingTest::visibleOutlineDropsWhatNoPixelShows()
{
    QFETCH(QPolygonF, outline);
    QFETCH(bool, unchanged);
    const QPolygonF visible = visibleOutline(outline);
    if (unchanged) {
        QCOMPARE(visible, outline);
        return;
    }
    QCOMPARE(visible.front(), outline.front());
    QCOMPARE(visible.back(), outline.back());
    // About a point a pixel, and every point dropped lies within a pixel of one kept.
    QVERIFY(visible.size() <= outlineLength(outline) + 2);
    for (const QPointF& p : outline) {
        double nearest = 1e9;
        for (const QPointF& q : visible) {
            nearest = std::min(nearest, QLineF(p, q).length());
        }
        QVERIFY2(nearest < 1.0, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
}

void PaintingTest::labelLayoutFindsFreeSpots_data()
{
    QTest::addColumn<QRectF>("taken"); // already placed or reserved; empty for none
    QTest::addColumn<QPointF>("preferred");
    QTest::addColumn<double>("reach");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QPointF>("corner"); // where, when it must be exactly there
    const double anywhere = std::numeric_limits<double>::infinity();
    const QRectF none;
    QTest::newRow("free: where it is wanted")
        << none << QPointF(100, 100) << anywhere << true << QPointF(100, 100);
    QTest::newRow("beyond the right edge: moved in")
        << none << QPointF(600, 100) << anywhere << true << QPointF(640 - 150, 100);
    QTest::newRow("taken: beside the box there")
        << QRectF(90, 90, 150, 52) << QPointF(100, 100) << anywhere << true << QPointF();
    QTest::newRow("reserved: kept off it")
        << QRectF(10, 10, 150, 105) << QPointF(20, 20) << anywhere << true << QPointF();
    QTest::newRow("taken and nothing free within reach")
        << QRectF(90, 90, 150, 52) << QPointF(100, 100) << 10.0 << false << QPointF();
}

void PaintingTest::labelLayoutFindsFreeSpots()
{
    QFETCH(QRectF, taken);
    QFETCH(QPointF, preferred);
    QFETCH(double, reach);
    QFETCH(bool, placed);
    QFETCH(QPointF, corner);
    const QRectF area(0, 0, 640, 480);
    LabelLayout layout(area);
    if (!taken.isEmpty()) {
        layout.reserve(taken);
    }
    const QSizeF size(150, 52);
    const std::optional<QPointF> spot = layout.place(preferred, size, reach);
    QCOMPARE(spot.has_value(), placed);
    if (!spot) {
        return;
    }
    const QRectF box(*spot, size);
    QVERIFY(area.contains(box));
    QVERIFY(!box.intersects(taken));
    if (!corner.isNull()) {
        QCOMPARE(*spot, corner);
    } else {
        // The nearest free spot: right beside the taken box, not across the view.
        QVERIFY2(QLineF(*spot, preferred).length() < 160.0,
                 qPrintable(QStringLiteral("%1,%2").arg(spot->x()).arg(spot->y())));
    }
    // The spot is taken now: the same box goes elsewhere.
    const std::optional<QPointF> next = layout.place(preferred, size);
    QVERIFY(next && !QRectF(*next, size).intersects(box));
}

void PaintingTest::labelLayoutPacksACrowdedView()
{
    // 25 labels of the recognition view's smallest font, one for each part of a 5 x 5 grid over
    // 640 x 480 pixels, beside the statistics box; the right column's labels, pushed in from the
    // edge, share their rows with the column before.
    const QRectF area(0, 0, 637, 477);
    const QRectF statistics(10, 10, 150, 105);
    LabelLayout layout(area);
    layout.reserve(statistics);
    const QSizeF size(90, 31.2);
    std::vector<QRectF> boxes;
    for (int i = 0; i < 25; ++i) {
        const QPointF preferred((i % 5) * 128 + 64 + 5, (i / 5) * 96 + 48 + 5);
        const std::optional<QPointF> spot = layout.place(preferred, size);
        QVERIFY2(spot, qPrintable(QStringLiteral("label %1 found no place").arg(i)));
        // Near its part all the same.
        QVERIFY(QLineF(*spot, preferred).length() < 128.0);
        boxes.emplace_back(*spot, size);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        QVERIFY(area.contains(boxes[i]));
        QVERIFY(!boxes[i].intersects(statistics));
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            QVERIFY(!boxes[i].intersects(boxes[j]));
        }
    }
}

void PaintingTest::arrowHead_data()
{
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<bool>("shaft");
    QTest::addColumn<bool>("head");
    QTest::newRow("width 2, factor 4: head 16 long and wide")
        << 2 << QPointF(100, 200) << true << true;
    QTest::newRow("cosmetic pen: shaft only") << 0 << QPointF(100, 200) << true << false;
    QTest::newRow("from a point to itself: nothing") << 2 << QPointF(300, 200) << false << false;
}

void PaintingTest::arrowHead()
{
    QFETCH(int, penWidth);
    QFETCH(QPointF, from);
    QFETCH(bool, shaft);
    QFETCH(bool, head);
    Canvas c(640, 480, Qt::black);
    {
        auto painter = c.begin();
        painter->painter.setPen(QPen(Qt::white, penWidth));
        painter->painter.setBrush(Qt::NoBrush);
        drawArrow(*painter, from, QPointF(300, 200), 4.0);
        QCOMPARE(painter->painter.brush().style(), Qt::NoBrush);
    }
    const auto lit = [](QColor p) { return p.red() > 100; };
    QCOMPARE(countPixels(c.image, QRect(150, 198, 20, 5), lit) > 0, shaft);
    // The head spans x 284..300 and y 192..208: off the shaft at 5 pixels it is filled.
    QCOMPARE(countPixels(c.image, QRect(288, 194, 4, 2), lit) > 0, head);
    QCOMPARE(countPixels(c.image, QRect(288, 205, 4, 2), lit) > 0, head);
    QCOMPARE(countPixels(c.image, QRect(270, 190, 8, 4), lit), 0);
}

void PaintingTest::calibrationMarkTagOnlyForText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tag");
    QTest::newRow("with text") << QString("Centre") << true;
    QTest::newRow("empty text: no tag") << QString() << false;
}

void PaintingTest::calibrationMarkTagOnlyForText()
{
    QFETCH(QString, text);
    QFETCH(bool, tag);
    Canvas c(640, 480, Qt::black);
    {
        auto painter = c.begin();
        painter->painter.setPen(QPen(Qt::yellow, 7));
        painter->painter.setBrush(Qt::Dense2Pattern);
        drawCalibrationMark(*painter, QColor(255, 0, 0), text, QPointF(200, 200));
        QCOMPARE(painter->painter.pen().width(), 7);
        QCOMPARE(painter->painter.brush().style(), Qt::Dense2Pattern);
    }
    QVERIFY(c.at(203, 200).red() > 60);
    // The tag's white body lies right of and above the point.
    QCOMPARE(c.at(208, 193).green() > 200, tag);
}

void PaintingTest::markersAndFrame()
{
    Canvas c(640, 480, Qt::black);
    {
        auto painter = c.begin();
        drawFrameRect(*painter);
        // The image centre as a Q30 point: (0, 0) -> pixel (320, 240).
        drawDiagonalCross(*painter, Q30Point{0, 0}, 3.0);
        // Far outside the device: drawn nowhere, and no undefined conversion.
        drawDiagonalCross(*painter, Q30Point{std::numeric_limits<std::int64_t>::max(), 0}, 3.0);
    }
    const QColor frame = c.at(1, 240);
    QVERIFY2(frame.blue() > 150 && frame.red() < 150, qPrintable(frame.name()));
    QVERIFY(c.at(10, 240) == QColor(Qt::black));
    QVERIFY(c.at(320, 240).blue() > 60);
    QVERIFY(c.at(322, 242).blue() > 60);
    QCOMPARE(c.at(320, 236), QColor(Qt::black));
}

void PaintingTest::notConnectedPicture()
{
    Canvas c(500, 300, Qt::black);
    {
        auto painter = c.begin();
        drawNotConnected(*painter);
    }
    QCOMPARE(c.at(20, 20), QColor(Qt::white));
    // The picture (200 x 120) sits centred at (150, 90).
    QVERIFY(c.at(150 + 100, 90 + 60) != QColor(Qt::white));
    QCOMPARE(c.at(149, 89), QColor(Qt::white));
    QVERIFY(c.at(0, 150).red() < 200);
}

QTEST_MAIN(PaintingTest)
#include "PaintingTest.moc"
