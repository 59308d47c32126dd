/*
 * Paints a single colour as a framed rectangle, with a mutex around each access to the colour.
 */
#include "configclient/windows/settings/camera/ColoredBox.h"

#include <QMutexLocker>
#include <QPainter>

namespace dolvane::windows::settings::camera {

ColoredBox::ColoredBox(QWidget* parent) : QWidget(parent) {}

void ColoredBox::setColor(const QColor& color)
{
    {
        QMutexLocker locker(&m_lock);
        m_color = color;
    }
    // Only schedules a repaint; paintEvent() takes the lock itself later.
    update();
}

QColor ColoredBox::color() const
{
    QMutexLocker locker(&m_lock);
    return m_color;
}

QSize ColoredBox::sizeHint() const
{
    return {20, 16};
}

void ColoredBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QMutexLocker locker(&m_lock);
    painter.setPen(m_framed ? QPen(m_frameColor) : QPen(Qt::NoPen));
    painter.setBrush(QBrush(m_color, Qt::SolidPattern));
    // The outline reaches one pixel past the rectangle: at width 20 it spans 0 to 18 and the frame
    // ends on pixel 19, the last one.
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}

} // namespace dolvane::windows::settings::camera
