/*
 * Puts a new log View into the dock; the title is only marked for translation here, not yet
 * translated.
 */
#include "testtool/windows/log/Window.h"

#include <QString>

#include "testtool/windows/log/View.h"

namespace tirsel::windows::log {

Window::Window(QWidget* parent, QAction* viewAction)
    : ViewDock(parent, QStringLiteral("LogWindow"),
               QT_TRANSLATE_NOOP("tirsel::windows::DockWindow", "Log"), viewAction)
{
    setView(new View(this));
}

} // namespace tirsel::windows::log
