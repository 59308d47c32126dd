#pragma once

#include <QImage>

#include "vision/image/Image.h"

namespace quorva::gui {

// A displayable picture of the image, always with its own pixel memory (so it may outlive the
// image): one channel as Indexed8 with a grey colour table; three channels, interleaved or
// planar, RGB or HSV, as RGB888. Any other layout gives a null QImage.
QImage toQImage(const quorva::image::Image& image);

} // namespace quorva::gui
