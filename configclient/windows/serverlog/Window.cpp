/*
 * Builds the dock titled "Server Log" and fills it with a view following the project's client,
 * which has to outlive that view; showServerLogAction goes to the dock base.
 */
#include "configclient/windows/serverlog/Window.h"

#include "configclient/Actions.h"
#include "configclient/project/Project.h"
#include "configclient/windows/serverlog/View.h"

namespace dolvane::windows::serverlog {

Window::Window(QWidget* parent)
    : ViewDock(parent, QStringLiteral("ServerLogWindow"),
               QT_TRANSLATE_NOOP("dolvane::windows::DockWindow", "Server Log"),
               dolvane::Actions::singleton().showServerLogAction)
{
    setView(new View(dolvane::project::Project::singleton().client(), this));
}

} // namespace dolvane::windows::serverlog
