/*
 * Keeps a page's title and reports it through titleChanged, even when unchanged.
 */
#include "platform/kelm_qt/gui/option/Page.h"

namespace kelm::qt::gui::option {

Page::Page(QWidget* parent) : QWidget(parent) {}

void Page::setTitle(const QString& title)
{
    m_title = title;
    emit titleChanged(title);
}

} // namespace kelm::qt::gui::option
