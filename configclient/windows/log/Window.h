#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::log {

// The dock "LogWindow" holding the client log view; the View action "Log" shows and hides it.
class Window : public dolvane::windows::DockWindow {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);

public slots:
    void translate();
};

} // namespace dolvane::windows::log
