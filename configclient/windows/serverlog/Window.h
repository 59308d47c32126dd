#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::serverlog {

class View;

// The dock "ServerLogWindow" holding the server log view; the View action "Server Log" shows and
// hides it.
class Window : public dolvane::windows::DockWindow {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);

    View* view() const { return m_view; }

public slots:
    void translate();

private:
    View* m_view;
};

} // namespace dolvane::windows::serverlog
