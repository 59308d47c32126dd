#pragma once

#include <vector>

#include "client/gui/ViewDock.h"
#include "configclient/windows/DockWindow.h"
#include "configclient/windows/settings/SettingsPages.h"

namespace dolvane::windows::settings {

class View;

// The dock "SettingsWindow" holding the settings pages in a tool box; the View action
// "Settings" shows and hides it. The open page is restored from the client settings ("settings"
// / "settingsToolBoxTab") when the window is built and stored when it is destroyed.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    Window(QWidget* parent, dolvane::project::Project& project,
           const std::vector<SettingsPage>& pages = settingsPages());
    ~Window() override;

public slots:
    void loadSettings();
    void saveSettings();
};

} // namespace dolvane::windows::settings
