// Conversions before an image is sent or stored: QImage to the system's image (grey or RGB, rows
// without their filler bytes), RGB to planar HSV, and the checks of the tool's image constructor.
#include <QColor>
#include <QTest>
#include <vector>

#include "testtool/util/ImageConverter.h"
#include "vision/image/ImageException.h"

using quorva::image::Image;
using tirsel::util::ImageConverter;

using Bytes = std::vector<int>;
// Runs ImageConverter on tiny pictures and compares the size, channels, format, colour space and
// raw bytes of each result with values written out by hand. The data functions fill Qt Test
// tables, and the test function of the same name then runs once for each row, fetching the columns
// by name. The helper picture builds QImage inputs, and bytesOf turns a result's buffer into
// Bytes, which needs the metatype declared here to travel in a table column. The tests share no
// state, so their order does not matter.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Takes the whole buffer in memory order, so a comparison also catches filler bytes left in it,
// planes in the wrong order or a wrong length.
Bytes bytesOf(const Image& image)
{
    return Bytes(image.data(), image.data() + image.sizeInBytes());
}

// 3 x 2 pixels; a width of 3 leaves filler bytes at the end of every RGB888 row.
QImage picture(QImage::Format format, const std::vector<QRgb>& pixels)
{
    QImage image(3, 2, format);
    if (format == QImage::Format_Indexed8) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i) {
            // In an indexed image setPixel takes a table index, not a colour. Entry i is the grey
            // i, so qRgb(40, 40, 40) is simply stored as index 40.
            table.append(qRgb(i, i, i));
        }
        image.setColorTable(table);
        for (int i = 0; i < 6; ++i) {
            // Reads the red channel alone, so the pixels passed for this format must be grey.
            // Pixels count row by row: i = 4 lands in column 1, row 1.
            image.setPixel(i % 3, i / 3, static_cast<uint>(qRed(pixels[static_cast<size_t>(i)])));
        }
        return image;
    }
    for (int i = 0; i < 6; ++i) {
        image.setPixel(i % 3, i / 3, pixels[static_cast<size_t>(i)]);
    }
    return image;
}

} // namespace

class ImageConverterTest : public QObject {
    Q_OBJECT

private slots:
    void fromQImage_data()
    {
        QTest::addColumn<QImage>("input");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("colourSpace");
        QTest::addColumn<Bytes>("pixels");

        const std::vector<QRgb> colours = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                           qRgb(1, 2, 3),   qRgb(9, 9, 9),   qRgb(250, 128, 7)};
        const Bytes colourBytes = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 9, 9, 9, 250, 128, 7};
        const std::vector<QRgb> greys = {qRgb(0, 0, 0),    qRgb(10, 10, 10), qRgb(20, 20, 20),
                                         qRgb(30, 30, 30), qRgb(40, 40, 40), qRgb(255, 255, 255)};
        const Bytes greyBytes = {0, 10, 20, 30, 40, 255};

        QImage rgb888 = picture(QImage::Format_RGB888, colours);
        // Three pixels take 9 bytes and QImage aligns rows to 4 bytes, so a row is 12 bytes long;
        // copying the buffer in one piece would carry 3 filler bytes per row into the result.
        QVERIFY(rgb888.bytesPerLine() > 9); // the filler bytes this row checks
        QTest::newRow("RGB888 with row padding") << rgb888 << 3 << 1 << 1 << colourBytes;
        QTest::newRow("RGB32") << picture(QImage::Format_RGB32, colours) << 3 << 1 << 1
                               << colourBytes;
        QTest::newRow("ARGB32 alpha dropped")
            << picture(QImage::Format_ARGB32, colours) << 3 << 1 << 1 << colourBytes;
        QTest::newRow("indexed grey")
            << picture(QImage::Format_Indexed8, greys) << 1 << 0 << 0 << greyBytes;
        QTest::newRow("grey pixels in RGB file")
            << picture(QImage::Format_RGB32, greys) << 1 << 0 << 0 << greyBytes;
        QTest::newRow("Grayscale8")
            << picture(QImage::Format_RGB32, greys).convertToFormat(QImage::Format_Grayscale8) << 1
            << 0 << 0 << greyBytes;
    }

    void fromQImage()
    {
        QFETCH(QImage, input);
        QFETCH(int, channels);
        QFETCH(int, format);
        QFETCH(int, colourSpace);
        QFETCH(Bytes, pixels);
        const auto image = ImageConverter::fromQImage(input);
        QCOMPARE(image->width(), 3);
        QCOMPARE(image->height(), 2);
        QCOMPARE(int(image->channels()), channels);
        QCOMPARE(image->format(), format);
        QCOMPARE(image->colourSpace(), colourSpace);
        QVERIFY(image->ownsData());
        QCOMPARE(bytesOf(*image), pixels);
    }

    // A null QImage is accepted input: it gives an image of 0 x 0, not an exception.
    void nullQImageGivesEmptyImage()
    {
        const auto image = ImageConverter::fromQImage(QImage());
        QCOMPARE(image->width(), 0);
        QCOMPARE(image->height(), 0);
    }

    void imagesTooLargeForTheSizeFieldsAreRefused_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("40000 x 10") << QSize(40000, 10);
        // One more than 32767, the largest signed 16-bit number. Each row is too large in one
        // dimension, so width and height are checked separately.
        QTest::newRow("10 x 32768") << QSize(10, 32768);
    }

    void imagesTooLargeForTheSizeFieldsAreRefused()
    {
        QFETCH(QSize, size);
        QImage large(size, QImage::Format_Grayscale8);
        // A failed allocation would leave a null QImage, which converts without an exception, and
        // the check below would then blame the converter.
        QVERIFY(!large.isNull());
        QVERIFY_THROWS_EXCEPTION(quorva::image::ImageException, ImageConverter::fromQImage(large));
    }

    // The expected h fits 32 plus hue * 8 / 15, rounded, modulo 192: green gives 32 + 64 = 96,
    // blue 32 + 128 = 160, and magenta 32 + 160 = 192, which becomes 0. Saturation and value use
    // the range 0 to 255.
    void toPlanarHsv_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("v");
        QTest::newRow("red") << 255 << 0 << 0 << 32 << 255 << 255;
        QTest::newRow("green, hue 120") << 0 << 255 << 0 << 96 << 255 << 255;
        QTest::newRow("blue, hue 240") << 0 << 0 << 255 << 160 << 255 << 255;
        QTest::newRow("white") << 255 << 255 << 255 << 31 << 0 << 255;
        QTest::newRow("black") << 0 << 0 << 0 << 31 << 0 << 0;
        QTest::newRow("magenta, hue 300 wraps to 0") << 255 << 0 << 255 << 0 << 255 << 255;
        const QColor hue359 = QColor::fromHsv(359, 255, 255);
        QCOMPARE(hue359.hue(), 359);
        // 359 * 8 / 15 is 191.47, rounded to 191; 191 + 32 = 223, which wraps to 31.
        QTest::newRow("hue 359") << hue359.red() << hue359.green() << hue359.blue() << 31 << 255
                                 << 255;
        // Hue 20 is 10.67 steps, rounded to 11.
        QTest::newRow("dim orange, hue 20") << 100 << 50 << 25 << 43 << 191 << 100;
    }

    void toPlanarHsv()
    {
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(int, v);
        Image rgb(1, 1, 3, Image::FormatInterleaved, Image::ColourSpaceRgb);
        rgb.data()[0] = static_cast<std::uint8_t>(r);
        rgb.data()[1] = static_cast<std::uint8_t>(g);
        rgb.data()[2] = static_cast<std::uint8_t>(b);
        const auto hsv = ImageConverter::toPlanarHsv(rgb);
        QCOMPARE(hsv->format(), Image::FormatPlanar);
        QCOMPARE(hsv->colourSpace(), Image::ColourSpaceHsv);
        // With one pixel each plane is a single byte, so the bytes cannot tell planar from
        // interleaved; planarHsvKeepsPixelOrderInEachPlane does that.
        QCOMPARE(bytesOf(*hsv), (Bytes{h, s, v}));
    }

    void planarHsvKeepsPixelOrderInEachPlane()
    {
        // 3 x 2: red, green, blue / white, black, magenta.
        Image rgb(3, 2, 3, Image::FormatInterleaved, Image::ColourSpaceRgb);
        const Bytes input = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 255};
        for (std::size_t i = 0; i < input.size(); ++i) {
            rgb.data()[i] = static_cast<std::uint8_t>(input[i]);
        }
        const auto hsv = ImageConverter::toPlanarHsv(rgb);
        QCOMPARE(hsv->width(), 3);
        QCOMPARE(hsv->height(), 2);
        // Pixel i has its H at byte i, its S at 6 + i and its V at 12 + i: green, pixel 1, reads
        // 96, 255, 255 from bytes 1, 7 and 13.
        QCOMPARE(bytesOf(*hsv), (Bytes{32, 96, 160, 31, 31, 0,        // H
                                       255, 255, 255, 0, 0, 255,      // S
                                       255, 255, 255, 255, 0, 255})); // V
        QVERIFY_THROWS_EXCEPTION(quorva::image::ImageException, ImageConverter::toPlanarHsv(*hsv));
        QVERIFY_THROWS_EXCEPTION(quorva::image::ImageException,
                                 ImageConverter::toPlanarHsv(Image(3, 2, 1)));
    }

    void createImageValidates_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("colourSpace");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("storedFormat");
        QTest::addColumn<int>("storedSpace");
        // For grey input the requested format and colour space are overridden, not refused: 2 and
        // 2 go in, 0 and 0 are stored.
        QTest::newRow("grey forced to grey layout") << false << 2 << 2 << QString() << 0 << 0;
        QTest::newRow("interleaved RGB") << true << 1 << 1 << QString() << 1 << 1;
        QTest::newRow("planar HSV") << true << 2 << 2 << QString() << 2 << 2;
        // Each refused row has a single wrong value, so the message shows which check fired; its
        // last two columns are not compared.
        QTest::newRow("colour with grey format")
            << true << 0 << 1
            << QStringLiteral("Color images must have format 'Interleaved' or 'Planar'.") << 0 << 0;
        QTest::newRow("colour with grey space")
            << true << 1 << 0
            << QStringLiteral("Color images must have color space 'RGB' or 'HSV'.") << 0 << 0;
    }

    void createImageValidates()
    {
        QFETCH(bool, colour);
        QFETCH(int, format);
        QFETCH(int, colourSpace);
        QFETCH(QString, error);
        QFETCH(int, storedFormat);
        QFETCH(int, storedSpace);
        const std::uint8_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        try {
            const auto image =
                ImageConverter::createImage(2, 2, pixels, colour, format, colourSpace);
            QVERIFY2(error.isEmpty(), "accepted an invalid layout");
            QCOMPARE(int(image->channels()), colour ? 3 : 1);
            QCOMPARE(image->format(), storedFormat);
            QCOMPARE(image->colourSpace(), storedSpace);
            // The bytes come out as they went in, for planar HSV too: createImage labels the
            // pixels and converts nothing.
            QCOMPARE(bytesOf(*image),
                     colour ? (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) : (Bytes{1, 2, 3, 4}));
        } catch (const quorva::image::ImageException& e) {
            // This also fails a valid row that throws, since its error column holds no text.
            QCOMPARE(QString::fromLatin1(e.what()), error);
        }
    }
};

QTEST_GUILESS_MAIN(ImageConverterTest)
#include "ImageConverterTest.moc"
