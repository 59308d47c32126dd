#include "configclient/windows/serverlog/Window.h"

#include <QWidget>

#include "configclient/Actions.h"

namespace dolvane::windows::serverlog {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("ServerLogWindow"),
                 dolvane::Actions::singleton().showServerLogAction)
{
    setWidget(new QWidget(this));
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Server Log"));
}

} // namespace dolvane::windows::serverlog
