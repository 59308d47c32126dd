#include "configclient/windows/settings/Window.h"

#include <QSettings>

#include "configclient/Actions.h"
#include "configclient/windows/settings/View.h"

namespace dolvane::windows::settings {

namespace {
const QString Group = QStringLiteral("settings");
const QString OpenPageKey = QStringLiteral("settingsToolBoxTab");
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
    QSettings settings;
    settings.beginGroup(Group);
    // QToolBox ignores an index it does not hold, so a stale value leaves the first page open.
    view()->setCurrentIndex(settings.value(OpenPageKey, 0).toInt());
    settings.endGroup();
}

void Window::saveSettings()
{
    QSettings settings;
    settings.beginGroup(Group);
    settings.setValue(OpenPageKey, view()->currentIndex());
    settings.endGroup();
}

} // namespace dolvane::windows::settings
