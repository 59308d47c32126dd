#pragma once

#include <QImage>

#include "configclient/tasks/painting/ViewPainter.h"
#include "vision/image/Image.h"

namespace dolvane::tasks::painting {

// Fills the viewport white, draws the "not connected" picture centred in it (integer halves of
// the free space) and frames the viewport in black.
void drawNotConnected(ViewPainter& viewPainter);

// Draws the image scaled into the image area with a black frame (a white area when image is null
// or a null image), then fills the margin right of the image area, or else below it, with a grey
// dot pattern on white.
void drawImageFitted(ViewPainter& viewPainter, const QImage* image);

// One camera image in the image area (through quorva::gui::toQImage and drawImageFitted).
void drawCameraImage(ViewPainter& viewPainter, const quorva::image::Image& image);

// The original image with the object pixels of the binarized image laid over it as a
// translucent tint, framed again.
void drawThresholdImage(ViewPainter& viewPainter, const quorva::image::Image& original,
                        const quorva::image::Image& binarized);

// The tint of drawThresholdImage: a 32-bit ARGB image of the binarized image's size where a
// pixel that converts to opaque black becomes fully transparent and every other pixel becomes
// ThresholdTint. Written row by row. A null QImage for an image toQImage cannot convert.
QImage thresholdOverlay(const quorva::image::Image& binarized);

// Alpha 96, red 240, green 0, blue 145.
constexpr QRgb ThresholdTint = 0x60F00091u;

} // namespace dolvane::tasks::painting
