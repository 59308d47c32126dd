#include "configclient/windows/log/Window.h"

#include "configclient/Actions.h"
#include "configclient/windows/log/View.h"

namespace dolvane::windows::log {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("LogWindow"), dolvane::Actions::singleton().showLogAction)
{
    m_view = new View(this);
    setWidget(m_view);
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Log"));
}

} // namespace dolvane::windows::log
