/*
 * Paints the background layer of a view: a placeholder without a connection, a camera image, or
 * that image under a threshold tint. Both image functions convert to QImage and go through
 * drawImageFitted, which also fills the strip the picture leaves free. The functions leave their
 * pen and brush set in the painter, so each drawing step sets what it needs first.
 */
#include "configclient/tasks/painting/ImagePainting.h"

#include <QBrush>
#include <QPen>
#include <QPixmap>
#include <QTransform>
#include <cstdint>

#include "client/gui/ImageConversion.h"

namespace dolvane::tasks::painting {

namespace {

// Width 0 makes the pen cosmetic: the line stays one pixel wide whatever the painter's scale.
QPen blackCosmeticPen()
{
    return QPen(QColor(Qt::black), 0);
}

} // namespace

void drawNotConnected(ViewPainter& viewPainter)
{
    QPainter& painter = viewPainter.painter;
    const QRect viewport = painter.viewport();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.drawRect(viewport);

    // Centred by halving the spare space: a viewport 800 wide and a picture 200 wide give x = 300.
    // A larger picture gets a negative offset and is cut on both sides.
    const QPixmap picture(":/images/notconnected.png");
    painter.drawPixmap((viewport.width() - picture.width()) / 2,
                       (viewport.height() - picture.height()) / 2, picture);

    painter.setPen(blackCosmeticPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(viewport);
}

// A null pointer or a null image gives a white area with the same outline and margin.
void drawImageFitted(ViewPainter& viewPainter, const QImage* image)
{
    QPainter& painter = viewPainter.painter;
    const QRectF area = viewPainter.imageArea();
    const QRect viewport = painter.viewport();
    const bool hasImage = image != nullptr && !image->isNull();

    painter.setPen(blackCosmeticPen());
    if (hasImage) {
        painter.setBrush(Qt::NoBrush);
        painter.drawImage(area, *image);
    } else {
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    }
    painter.drawRect(area);

    QRectF margin;
    // The free strip is taken to lie to the right or below. With a viewport 800 by 600 and an area
    // 600 by 600 at the origin, the corners (799, 0) and (600, 600) give a negative width, which
    // normalized() turns into x from 600 to 799. Differences of up to one pixel count as rounding
    // and get no strip.
    if (area.width() + 1.0 < viewport.width()) {
        margin =
            QRectF(QPointF(viewport.right(), viewport.top()), QPointF(area.right(), area.bottom()))
                .normalized();
    } else if (area.height() + 1.0 < viewport.height()) {
        margin = QRectF(QPointF(viewport.left(), viewport.bottom()),
                        QPointF(area.right(), area.bottom()))
                     .normalized();
    } else {
        return;
    }
    // White goes first because the dot pattern leaves its gaps unpainted.
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.drawRect(margin);
    QBrush dots(QColor(191, 192, 195, 255), Qt::Dense4Pattern);
    dots.setTransform(QTransform::fromScale(10.0, 10.0));
    painter.setBrush(dots);
    // Qt lays a transformed pattern from the corner of the surface it paints on, the window.
    const QPointF origin = painter.brushOrigin();
    painter.setBrushOrigin(origin - viewPainter.surfaceOffset);
    painter.drawRect(margin);
    painter.setBrushOrigin(origin);
}

void drawCameraImage(ViewPainter& viewPainter, const quorva::image::Image& image)
{
    const QImage picture = quorva::gui::toQImage(image);
    drawImageFitted(viewPainter, &picture);
}

// Zero pixels become fully transparent and the others get ThresholdTint. Single-channel data is
// read directly with rows packed at w bytes, so for w = 4 row 2 starts at byte 8; other images
// take the slower conversion, and a null result is handed on.
QImage thresholdOverlay(const quorva::image::Image& binarized)
{
    const int w = binarized.width();
    const int h = binarized.height();
    if (binarized.channels() == 1 && binarized.hasData() && w > 0 && h > 0) {
        // A grey pixel converts to opaque black exactly when its byte is 0.
        QImage overlay(w, h, QImage::Format_ARGB32);
        const std::uint8_t* src = binarized.data();
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(overlay.scanLine(y));
            const std::uint8_t* row =
                src + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) {
                line[x] = row[x] == 0 ? 0u : ThresholdTint;
            }
        }
        return overlay;
    }
    QImage overlay = quorva::gui::toQImage(binarized);
    if (overlay.isNull()) {
        return overlay;
    }
    // The conversion guarantees 32 bits per pixel, which the cast to QRgb relies on.
    overlay = overlay.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < overlay.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(overlay.scanLine(y));
        for (int x = 0; x < overlay.width(); ++x) {
            line[x] = line[x] == 0xFF000000u ? 0u : ThresholdTint;
        }
    }
    return overlay;
}

void drawThresholdImage(ViewPainter& viewPainter, const quorva::image::Image& original,
                        const quorva::image::Image& binarized)
{
    const QImage picture = quorva::gui::toQImage(original);
    const QImage overlay = thresholdOverlay(binarized);
    drawImageFitted(viewPainter, &picture);

    QPainter& painter = viewPainter.painter;
    const QRectF area = viewPainter.imageArea();
    if (!overlay.isNull()) {
        painter.drawImage(area, overlay);
    }
    // The overlay has covered the outline, so it is drawn again. NoBrush is essential, as
    // drawImageFitted may leave the dotted brush set, which would fill the picture.
    painter.setPen(blackCosmeticPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}

} // namespace dolvane::tasks::painting
