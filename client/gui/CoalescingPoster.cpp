/*
 * An atomic flag admits one waiting event at a time; take() clears it before the handler goes on,
 * so a notice arriving meanwhile posts again.
 */
#include "client/gui/CoalescingPoster.h"

#include <QCoreApplication>

namespace quorva::gui {

void CoalescingPoster::post()
{
    if (!m_posted.exchange(true)) {
        QCoreApplication::postEvent(m_target, new QEvent(m_type));
    }
}

bool CoalescingPoster::take(const QEvent* event)
{
    if (event->type() != m_type) {
        return false;
    }
    m_posted.store(false);
    return true;
}

} // namespace quorva::gui
