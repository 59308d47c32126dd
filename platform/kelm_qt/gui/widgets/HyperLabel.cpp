/*
 * Makes a label act as a link: setLink stores the target and shows it as the tool tip, and a left
 * press opens it.
 */
#include "platform/kelm_qt/gui/widgets/HyperLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace kelm::qt::gui::widgets {

HyperLabel::HyperLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void HyperLabel::setLink(const QString& link)
{
    m_link = link;
    setToolTip(link);
}

void HyperLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_link.isEmpty()) {
        QDesktopServices::openUrl(QUrl(m_link));
        event->accept();
        return;
    }
    // Other buttons and an empty link keep QLabel's behaviour.
    QLabel::mousePressEvent(event);
}

} // namespace kelm::qt::gui::widgets
