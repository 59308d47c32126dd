/*
 * Paints the return button itself: entering or leaving flips the hover flag and schedules a
 * repaint, which picks the matching picture.
 */
#include "configclient/recorder/ROWCloseButton.h"

#include <QPainter>
#include <QPixmap>

namespace dolvane::recorder {

ROWCloseButton::ROWCloseButton(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Return to realtime data capturing\nfrom Quorva Server."));
    // The picture is drawn unscaled at the top left, so a layout must not stretch the widget.
    setFixedSize(sizeHint());
}

void ROWCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0,
                       QPixmap(m_hover ? QStringLiteral(":/images/back.png")
                                       : QStringLiteral(":/images/back_semi.png")));
}

void ROWCloseButton::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void ROWCloseButton::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

// The event is not examined, so releasing whichever mouse button counts.
void ROWCloseButton::mouseReleaseEvent(QMouseEvent*)
{
    emit clicked();
}

} // namespace dolvane::recorder
