#include "testtool/windows/log/Window.h"

#include <QString>

#include "testtool/windows/log/View.h"

namespace tirsel::windows::log {

Window::Window(QWidget* parent, QAction* viewAction)
    : DockWindow(parent, QStringLiteral("LogWindow"),
                 QT_TRANSLATE_NOOP("tirsel::windows::DockWindow", "Log"), viewAction),
      m_view(new View(this))
{
    setWidget(m_view);
}

} // namespace tirsel::windows::log
