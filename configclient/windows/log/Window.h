#pragma once

#include "client/gui/ViewDock.h"
#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::log {

class View;

// The dock "LogWindow" holding the client log view; the View action "Log" shows and hides it.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);
};

} // namespace dolvane::windows::log
