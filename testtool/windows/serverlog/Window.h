#pragma once

#include "client/gui/ViewDock.h"
#include "testtool/windows/DockWindow.h"

namespace quorva::com::client {
class Client;
}

namespace tirsel::windows::serverlog {

class View;

// The dock "ServerLogWindow" titled "Server Logs", holding the server log view.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    // The view follows client, which outlives the dock.
    Window(QWidget* parent, QAction* viewAction, quorva::com::client::Client& client);
};

} // namespace tirsel::windows::serverlog
