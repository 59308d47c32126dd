#pragma once

#include "client/gui/ViewDock.h"
#include "testtool/windows/DockWindow.h"

namespace tirsel::windows::project {

class View;

// The dock "Project" titled "Project", holding the project tree's view.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    Window(QWidget* parent, QAction* viewAction);
};

} // namespace tirsel::windows::project
