/*
 * Builds the dock titled "Log" and fills it with a log view on the process-wide registry, passing
 * showLogAction to the dock base.
 */
#include "configclient/windows/log/Window.h"

#include "configclient/Actions.h"
#include "configclient/windows/log/View.h"

namespace dolvane::windows::log {

Window::Window(QWidget* parent)
    : ViewDock(parent, QStringLiteral("LogWindow"),
               QT_TRANSLATE_NOOP("dolvane::windows::DockWindow", "Log"),
               dolvane::Actions::singleton().showLogAction)
{
    setView(new View(this));
}

} // namespace dolvane::windows::log
