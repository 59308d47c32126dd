/*
 * Fills the project dock: the window passes its name, translatable title and toggle action to the
 * dock base, then installs a View on the project.
 */
#include "testtool/windows/project/Window.h"

#include <QString>

#include "testtool/windows/project/View.h"

namespace tirsel::windows::project {

Window::Window(QWidget* parent, QAction* viewAction, tirsel::project::Project& project)
    : ViewDock(parent, QStringLiteral("Project"),
               QT_TRANSLATE_NOOP("tirsel::windows::DockWindow", "Project"), viewAction)
{
    setView(new View(project, this));
}

} // namespace tirsel::windows::project
