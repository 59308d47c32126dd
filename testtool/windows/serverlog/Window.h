#pragma once

#include "testtool/windows/DockWindow.h"

namespace quorva::com::client {
class Client;
}

namespace tirsel::windows::serverlog {

class View;

// The dock "ServerLogWindow" titled "Server Logs", holding the server log view.
class Window : public DockWindow {
    Q_OBJECT

public:
    // client: the project's when null.
    Window(QWidget* parent, QAction* viewAction, quorva::com::client::Client* client = nullptr);

    View* view() const { return m_view; }

private:
    View* m_view;
};

} // namespace tirsel::windows::serverlog
