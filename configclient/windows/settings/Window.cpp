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
    : DockWindow(parent, QStringLiteral("SettingsWindow"),
                 dolvane::Actions::singleton().showSettingsAction),
      m_view(new View(project, pages, this))
{
    setWidget(m_view);
    loadSettings();
    followLanguage(this, &Window::translate);
}

Window::~Window()
{
    saveSettings();
}

void Window::translate()
{
    setWindowTitle(tr("Settings"));
}

void Window::loadSettings()
{
    QSettings settings;
    settings.beginGroup(Group);
    // QToolBox ignores an index it does not hold, so a stale value leaves the first page open.
    m_view->setCurrentIndex(settings.value(OpenPageKey, 0).toInt());
    settings.endGroup();
}

void Window::saveSettings()
{
    QSettings settings;
    settings.beginGroup(Group);
    settings.setValue(OpenPageKey, m_view->currentIndex());
    settings.endGroup();
}

} // namespace dolvane::windows::settings
