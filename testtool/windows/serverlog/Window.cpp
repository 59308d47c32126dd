/*
 * Creates the server log view as a child of its dock; the title is only marked for translation
 * here, in the context of DockWindow.
 */
#include "testtool/windows/serverlog/Window.h"

#include <QString>

#include "testtool/windows/serverlog/View.h"

namespace tirsel::windows::serverlog {

Window::Window(QWidget* parent, QAction* viewAction, quorva::com::client::Client& client)
    : ViewDock(parent, QStringLiteral("ServerLogWindow"),
               QT_TRANSLATE_NOOP("tirsel::windows::DockWindow", "Server Logs"), viewAction)
{
    setView(new View(client, this));
}

} // namespace tirsel::windows::serverlog
