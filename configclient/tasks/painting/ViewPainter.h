#pragma once

#include <QPainter>
#include <QPointF>

#include "client/gui/ImageViewTransform.h"

class QPaintDevice;

namespace dolvane::tasks::painting {

// The painter of one paint call of a task view, with the view's image mapping. Every drawing
// helper takes it: the helpers find the image area (the mapping's widget rectangle) and the
// image-to-widget matrix here. Lives on the stack of the paint handler; the painter ends when it
// is destroyed.
struct ViewPainter {
    ViewPainter() = default;
    ViewPainter(const ViewPainter&) = delete;
    ViewPainter& operator=(const ViewPainter&) = delete;

    QPainter painter;
    // The view's mapping, not owned; set by beginPainter.
    const quorva::gui::ImageViewTransform* mapping = nullptr;
    // Alpha of the outline, dash and Fourier-outline colours.
    int alpha = 196;
    // Pixels of inner-contour lines this paint may still draw: beginPainter gives it the image
    // area's pixel count, so those lines together cover the area about once at most, however
    // many points a reader let a frame bring.
    double lineBudget = 0.0;
    // Where the device's top-left corner lies on the window's surface: (0, 0) while painting on
    // the widget itself; a view's picture painted apart sets its offset in the window, so that
    // the margin's dots line up with the window as they do when painted there.
    QPointF surfaceOffset;

    // The image area: the part of the widget the image is drawn into.
    QRectF imageArea() const { return mapping->widgetRect; }
};

// Opens the painter on the device, keeps the mapping, sets the line budget and switches on
// antialiasing of shapes and text (images scale by nearest neighbour). The mapping must outlive
// the paint.
void beginPainter(ViewPainter& viewPainter, QPaintDevice* device,
                  const quorva::gui::ImageViewTransform* mapping);

} // namespace dolvane::tasks::painting
