/*
 * Checks how the program's images become QImages. Grey images turn into indexed pictures with a
 * grey table, three-channel ones into RGB888 whatever their layout or colour space, and layouts
 * that cannot be converted into a null image. The colour cases run through one table, with a
 * helper that fills a tiny image from three channel values. One further test checks that the
 * result keeps its pixels after the source is gone.
 */
#include <QColor>
#include <QTest>

#include "client/gui/ImageConversion.h"

using quorva::gui::toQImage;
using quorva::image::Image;

namespace {
// Both pixels get the same colour. Interleaved data reads a b c a b c; planar data reads a a b b c
// c, each plane being two bytes long, hence the offsets 0, 2 and 4.
Image colourImage(std::int32_t format, std::int32_t space, std::uint8_t a, std::uint8_t b,
                  std::uint8_t c)
{
    Image img(2, 1, 3, format, space);
    std::uint8_t* d = img.data();
    if (format == Image::FormatInterleaved) {
        for (int i = 0; i < 2; ++i) {
            d[3 * i] = a;
            d[3 * i + 1] = b;
            d[3 * i + 2] = c;
        }
    } else {
        d[0] = d[1] = a;
        d[2] = d[3] = b;
        d[4] = d[5] = c;
    }
    return img;
}
} // namespace

class ImageConversionTest : public QObject {
    Q_OBJECT

private slots:
    void greyImageIsIndexedWithGreyTable()
    {
        // A width of 3 matters: QImage pads its rows to four bytes, so copying the six bytes in
        // one block would shift the second row.
        Image img(3, 2, 1);
        for (int i = 0; i < 6; ++i) {
            img.data()[i] = static_cast<std::uint8_t>(i * 50);
        }
        const QImage q = toQImage(img);
        QCOMPARE(q.format(), QImage::Format_Indexed8);
        QCOMPARE(q.size(), QSize(3, 2));
        QCOMPARE(q.pixel(0, 0), qRgb(0, 0, 0));
        // Pixel (2, 1) is byte 1 * 3 + 2 = 5, with the value 5 * 50 = 250.
        QCOMPARE(q.pixel(2, 1), qRgb(250, 250, 250));
        QCOMPARE(q.convertToFormat(QImage::Format_ARGB32).pixel(0, 0), 0xff000000u);
    }

    void resultOwnsItsPixels()
    {
        // The picture is painted later on the GUI thread while the receive thread replaces the
        // client's image: it must not see the image's memory.
        auto img = std::make_unique<Image>(4, 4, 1);
        img->fill(10);
        const QImage q = toQImage(*img);
        // Overwriting before freeing makes a shared buffer show up as 200 instead of relying on
        // what freed memory holds.
        img->fill(200);
        img.reset();
        QCOMPARE(qRed(q.pixel(1, 1)), 10);
    }

    void colourLayouts_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<QColor>("expected");

        QTest::newRow("interleaved RGB") << Image::FormatInterleaved << Image::ColourSpaceRgb << 10
                                         << 20 << 30 << QColor(10, 20, 30);
        QTest::newRow("planar RGB")
            << Image::FormatPlanar << Image::ColourSpaceRgb << 10 << 20 << 30 << QColor(10, 20, 30);
        QTest::newRow("interleaved HSV hue byte 32 is red")
            << Image::FormatInterleaved << Image::ColourSpaceHsv << 32 << 255 << 255
            << QColor::fromHsv(0, 255, 255);
        QTest::newRow("interleaved HSV hue byte below 32 wraps")
            << Image::FormatInterleaved << Image::ColourSpaceHsv << 0 << 255 << 255
            << QColor::fromHsv(300, 255, 255);
        // The interleaved rows fit 60/32 degrees per step, counted from byte 32: (255 - 32) * 60 /
        // 32 gives 418, which wraps to 58.
        QTest::newRow("interleaved HSV hue byte 255 stays a valid hue")
            << Image::FormatInterleaved << Image::ColourSpaceHsv << 255 << 255 << 255
            << QColor::fromHsv(418 % 360, 255, 255);
        // The planar path differs here: byte 32 ends at 359 degrees, where the interleaved one
        // gives 0.
        QTest::newRow("planar HSV hue byte 32 is 359 degrees")
            << Image::FormatPlanar << Image::ColourSpaceHsv << 32 << 255 << 255
            << QColor::fromHsv(359, 255, 255);
        QTest::newRow("planar HSV hue byte 0 is 300 degrees")
            << Image::FormatPlanar << Image::ColourSpaceHsv << 0 << 128 << 200
            << QColor::fromHsv(300, 128, 200);
    }

    void colourLayouts()
    {
        QFETCH(int, format);
        QFETCH(int, space);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(QColor, expected);
        const QImage q =
            toQImage(colourImage(format, space, static_cast<std::uint8_t>(a),
                                 static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c)));
        QCOMPARE(q.format(), QImage::Format_RGB888);
        QCOMPARE(q.pixel(0, 0), expected.rgb());
        // The second pixel catches a wrong step between pixels or planes, which the first would
        // not show.
        QCOMPARE(q.pixel(1, 0), expected.rgb());
    }

    void unsupportedLayoutsGiveNullImage()
    {
        // In turn: an empty image, two channels, three channels marked as grey, and an unknown
        // colour space.
        QVERIFY(toQImage(Image()).isNull());
        QVERIFY(toQImage(Image(2, 2, 2)).isNull());
        QVERIFY(toQImage(Image(2, 2, 3, Image::FormatGrey, Image::ColourSpaceRgb)).isNull());
        QVERIFY(toQImage(Image(2, 2, 3, Image::FormatInterleaved, 7)).isNull());
    }
};

QTEST_MAIN(ImageConversionTest)
#include "ImageConversionTest.moc"
