#pragma once

#include <QRectF>
#include <QTransform>

namespace quorva::gui {

// Mapping between the vision library's image coordinates (as floating point: fixed-point value
// times 2^-14, relative to the image centre in units of half the image width) and a widget's
// pixels. An empty image or widget rectangle gives identity matrices instead of NaN.
class ImageViewTransform {
public:
    ImageViewTransform() = default;
    // Stores both rectangles; with keepAspect the widget rectangle is narrowed to the image's
    // aspect ratio keeping its top-left corner. Then update().
    ImageViewTransform(const QRectF& imageRect, const QRectF& widgetRect, bool keepAspect);

    // Recomputes imageToWidget = (sx, 0, 0, sy, dx, dy) and widgetToImage, its inverse.
    void update();

    QRectF imageRect;
    QRectF widgetRect;
    QTransform imageToWidget;
    QTransform widgetToImage;
};

} // namespace quorva::gui
