/*
 * Prepares a ViewPainter for one paint, ahead of any helper. The mapping must not be null: its
 * rectangle sets the line budget, and 640 by 480 gives 307200 pixels.
 */
#include "configclient/tasks/painting/ViewPainter.h"

namespace dolvane::tasks::painting {

void beginPainter(ViewPainter& viewPainter, QPaintDevice* device,
                  const quorva::gui::ImageViewTransform* mapping)
{
    viewPainter.painter.begin(device);
    viewPainter.mapping = mapping;
    viewPainter.alpha = 196;
    viewPainter.lineBudget = mapping->widgetRect.width() * mapping->widgetRect.height();
    viewPainter.surfaceOffset = QPointF();
    viewPainter.painter.setRenderHint(QPainter::Antialiasing, true);
    viewPainter.painter.setRenderHint(QPainter::TextAntialiasing, true);
}

} // namespace dolvane::tasks::painting
