#include "configclient/windows/settings/Window.h"

#include <QWidget>

#include "configclient/Actions.h"

namespace dolvane::windows::settings {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("SettingsWindow"),
                 dolvane::Actions::singleton().showSettingsAction)
{
    setWidget(new QWidget(this));
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Settings"));
}

} // namespace dolvane::windows::settings
