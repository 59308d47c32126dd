#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::serverlog {

// The dock "ServerLogWindow" holding the server log view; the View action "Server Log" shows and
// hides it.
class Window : public dolvane::windows::DockWindow {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);

public slots:
    void translate();
};

} // namespace dolvane::windows::serverlog
