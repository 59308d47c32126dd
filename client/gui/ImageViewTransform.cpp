/*
 * Fits a widget rectangle to an image rectangle and derives the scale-and-shift matrices between
 * them. The rectangles are public, so update() must be called after changing one, or the matrices
 * keep the old mapping; it does not fit the aspect ratio again.
 */
#include "client/gui/ImageViewTransform.h"

namespace quorva::gui {

namespace {
bool usable(const QRectF& r)
{
    return r.width() > 0.0 && r.height() > 0.0;
}
} // namespace

ImageViewTransform::ImageViewTransform(const QRectF& imageRect_, const QRectF& widgetRect_,
                                       bool keepAspect)
    : imageRect(imageRect_), widgetRect(widgetRect_)
{
    if (keepAspect && usable(imageRect) && usable(widgetRect)) {
        const double imageRatio = imageRect.width() / imageRect.height();
        const double widgetRatio = widgetRect.width() / widgetRect.height();
        // For a 200 by 100 image, a 300 by 100 widget is too wide and shrinks to 200 by 100; a 100
        // by 100 widget is too tall and shrinks to 100 by 50.
        if (widgetRatio > imageRatio) {
            widgetRect.setWidth(imageRatio * widgetRect.height());
        } else {
            widgetRect.setHeight(widgetRect.width() / imageRatio);
        }
    }
    update();
}

void ImageViewTransform::update()
{
    if (!usable(imageRect) || !usable(widgetRect)) {
        imageToWidget = QTransform();
        widgetToImage = QTransform();
        return;
    }
    const double sx = widgetRect.width() / imageRect.width();
    const double sy = widgetRect.height() / imageRect.height();
    // The shift makes the top-left corners meet: an image left of -1 at scale 100 with a widget
    // left of 0 needs dx = 100.
    const double dx = widgetRect.left() - imageRect.left() * sx;
    const double dy = widgetRect.top() - imageRect.top() * sy;
    imageToWidget = QTransform(sx, 0.0, 0.0, sy, dx, dy);
    widgetToImage = imageToWidget.inverted();
}

} // namespace quorva::gui
