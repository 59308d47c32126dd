#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::log {

class View;

// The dock "LogWindow" holding the client log view; the View action "Log" shows and hides it.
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

} // namespace dolvane::windows::log
