#pragma once

#include "testtool/windows/DockWindow.h"

namespace tirsel::windows::project {

class View;

// The dock "Project" titled "Project", holding the project tree's view.
class Window : public DockWindow {
    Q_OBJECT

public:
    Window(QWidget* parent, QAction* viewAction);

    View* view() const { return m_view; }

private:
    View* m_view;
};

} // namespace tirsel::windows::project
