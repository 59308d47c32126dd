#include "configclient/windows/settings/Window.h"

#include "configclient/Actions.h"
#include "configclient/SettingsKeys.h"
#include "configclient/windows/settings/View.h"

namespace dolvane::windows::settings {

namespace {
const auto& OpenPage = SettingsKeys::SettingsWindow::settingsToolBoxTab;
} // namespace

Window::Window(QWidget* parent, dolvane::project::Project& project,
               const std::vector<SettingsPage>& pages)
    : ViewDock(parent, QStringLiteral("SettingsWindow"),
               QT_TRANSLATE_NOOP("dolvane::windows::DockWindow", "Settings"),
               dolvane::Actions::singleton().showSettingsAction)
{
    setView(new View(project, pages, this));
    loadSettings();
}

Window::~Window()
{
    saveSettings();
}

void Window::loadSettings()
{
    // QToolBox ignores an index it does not hold, so a stale value leaves the first page open.
    view()->setCurrentIndex(OpenPage.value());
}

void Window::saveSettings()
{
    OpenPage.setValue(view()->currentIndex());
}

} // namespace dolvane::windows::settings
