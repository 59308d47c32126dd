#include "testtool/windows/project/Window.h"

#include <QString>

#include "testtool/windows/project/View.h"

namespace tirsel::windows::project {

Window::Window(QWidget* parent, QAction* viewAction)
    : ViewDock(parent, QStringLiteral("Project"),
               QT_TRANSLATE_NOOP("tirsel::windows::DockWindow", "Project"), viewAction)
{
    setView(new View(this));
}

} // namespace tirsel::windows::project
