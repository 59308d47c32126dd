#include "testtool/windows/project/Window.h"

#include <QString>

#include "testtool/windows/project/View.h"

namespace tirsel::windows::project {

Window::Window(QWidget* parent, QAction* viewAction)
    : DockWindow(parent, QStringLiteral("Project"),
                 QT_TRANSLATE_NOOP("tirsel::windows::DockWindow", "Project"), viewAction),
      m_view(new View(this))
{
    setWidget(m_view);
}

} // namespace tirsel::windows::project
