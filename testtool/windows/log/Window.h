#pragma once

#include "testtool/windows/DockWindow.h"

namespace tirsel::windows::log {

class View;

// The dock "LogWindow" titled "Log", holding the tool's log view.
class Window : public DockWindow {
    Q_OBJECT

public:
    Window(QWidget* parent, QAction* viewAction);

    View* view() const { return m_view; }

private:
    View* m_view;
};

} // namespace tirsel::windows::log
