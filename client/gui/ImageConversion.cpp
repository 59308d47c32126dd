/*
 * Copies the pixels of a vision image into a new QImage. One-channel images are copied row by row
 * as indexes into a shared grey table; three-channel images are read pixel by pixel, with HSV
 * values turned into RGB by a hue rule that depends on the layout. Empty images and unknown
 * layouts end in a null QImage before any pixel is read.
 */
#include "client/gui/ImageConversion.h"

#include <QColor>
#include <QList>
#include <cstring>

namespace quorva::gui {

using quorva::image::Image;

namespace {

const QList<QRgb>& greyTable()
{
    static const QList<QRgb> table = [] {
        QList<QRgb> t;
        t.reserve(256);
        for (int i = 0; i < 256; ++i) {
            t.append(qRgb(i, i, i));
        }
        return t;
    }();
    return table;
}

// Interleaved HSV: hue byte offset by 32 and scaled to 0..359 in steps of 1.875 degrees.
int interleavedHue(std::uint8_t h)
{
    // Byte 32 is 0 degrees; byte 0 gives -32, wraps to 160 and becomes 300 degrees; byte 224 gives
    // 360, which wraps to 0.
    int hue = static_cast<int>(h) - 32;
    if (hue < 0) {
        hue += 192;
    }
    // Bytes above 223 would give more than 359 degrees, which QColor rejects: wrap them.
    return static_cast<int>(hue * 1.875) % 360;
}

// Planar HSV: hue byte scaled by 359/192 and turned by -60 degrees into 0..359.
int planarHue(std::uint8_t h)
{
    // Integer division drops the fraction: byte 0 gives -60 and ends as 300, byte 32 gives 59 - 60
    // = -1 and ends as 359.
    int hue = static_cast<int>(h) * 359 / 192 - 60;
    hue %= 360;
    // The remainder of a negative number stays negative in C++, so it is lifted into range here.
    if (hue < 0) {
        hue += 360;
    }
    return hue;
}

void putHsv(uchar* dst, int hue, int s, int v)
{
    const QColor c = QColor::fromHsv(hue, s, v);
    dst[0] = static_cast<uchar>(c.red());
    dst[1] = static_cast<uchar>(c.green());
    dst[2] = static_cast<uchar>(c.blue());
}

} // namespace

QImage toQImage(const Image& image)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0 || !image.hasData()) {
        return QImage();
    }
    const std::uint8_t* src = image.data();
    const std::size_t plane = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);

    if (image.channels() == 1) {
        QImage out(w, h, QImage::Format_Indexed8);
        out.setColorTable(greyTable());
        for (int y = 0; y < h; ++y) {
            // Rows are copied singly because QImage pads each scan line to a multiple of four
            // bytes while the source is packed: a width of 5 takes 8 bytes per line.
            std::memcpy(out.scanLine(y), src + static_cast<std::size_t>(y) * w,
                        static_cast<std::size_t>(w));
        }
        return out;
    }
    if (image.channels() != 3) {
        return QImage();
    }

    const int format = image.format();
    const int space = image.colourSpace();
    // Checked before the loop, so that the else branches there can take planar and HSV for
    // granted.
    const bool knownLayout =
        (format == Image::FormatInterleaved || format == Image::FormatPlanar) &&
        (space == Image::ColourSpaceRgb || space == Image::ColourSpaceHsv);
    if (!knownLayout) {
        return QImage();
    }

    QImage out(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // In a 4 by 2 image, pixel (1, 1) has i = 5: interleaved bytes 15, 16 and 17, or
            // planar bytes 5, 13 and 21.
            const std::size_t i = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
            std::uint8_t a, b, c;
            if (format == Image::FormatInterleaved) {
                a = src[3 * i];
                b = src[3 * i + 1];
                c = src[3 * i + 2];
            } else {
                a = src[i];
                b = src[plane + i];
                c = src[2 * plane + i];
            }
            uchar* dst = line + 3 * x;
            if (space == Image::ColourSpaceRgb) {
                dst[0] = a;
                dst[1] = b;
                dst[2] = c;
            } else if (format == Image::FormatInterleaved) {
                putHsv(dst, interleavedHue(a), b, c);
            } else {
                putHsv(dst, planarHue(a), b, c);
            }
        }
    }
    return out;
}

} // namespace quorva::gui
