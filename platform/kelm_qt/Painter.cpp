/*
 * Hands the device to QPainter, which begins painting on it immediately.
 */
#include "platform/kelm_qt/Painter.h"

namespace kelm::qt {

Painter::Painter(QPaintDevice* device) : QPainter(device) {}

} // namespace kelm::qt
