#pragma once

#include "client/gui/ViewDock.h"
#include "testtool/windows/DockWindow.h"

namespace tirsel::windows::log {

class View;

// The dock "LogWindow" titled "Log", holding the tool's log view.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    Window(QWidget* parent, QAction* viewAction);
};

} // namespace tirsel::windows::log
