#pragma once

#include "client/gui/ViewDock.h"
#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::serverlog {

class View;

// The dock "ServerLogWindow" holding the server log view; the View action "Server Log" shows and
// hides it.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);
};

} // namespace dolvane::windows::serverlog
