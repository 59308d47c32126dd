#include "configclient/windows/log/Window.h"

#include <QWidget>

#include "configclient/Actions.h"

namespace dolvane::windows::log {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("LogWindow"), dolvane::Actions::singleton().showLogAction)
{
    setWidget(new QWidget(this));
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Log"));
}

} // namespace dolvane::windows::log
