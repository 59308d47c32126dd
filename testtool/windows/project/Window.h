#pragma once

#include "client/gui/ViewDock.h"
#include "testtool/windows/DockWindow.h"

namespace tirsel::project {
class Project;
}

namespace tirsel::windows::project {

class View;

// The dock "Project" titled "Project", holding the tree of the project it is given.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    Window(QWidget* parent, QAction* viewAction, tirsel::project::Project& project);
};

} // namespace tirsel::windows::project
