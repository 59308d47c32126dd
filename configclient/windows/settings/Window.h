#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::settings {

// The dock "SettingsWindow" holding the settings view; the View action "Settings" shows and hides
// it.
class Window : public dolvane::windows::DockWindow {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);

public slots:
    void translate();
};

} // namespace dolvane::windows::settings
