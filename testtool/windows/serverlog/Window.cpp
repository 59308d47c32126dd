#include "testtool/windows/serverlog/Window.h"

#include <QString>

#include "testtool/windows/serverlog/View.h"

namespace tirsel::windows::serverlog {

Window::Window(QWidget* parent, QAction* viewAction, quorva::com::client::Client* client)
    : DockWindow(parent, QStringLiteral("ServerLogWindow"),
                 QT_TRANSLATE_NOOP("tirsel::windows::DockWindow", "Server Logs"), viewAction),
      m_view(new View(this, client))
{
    setWidget(m_view);
}

} // namespace tirsel::windows::serverlog
