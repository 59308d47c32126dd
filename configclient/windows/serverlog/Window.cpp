#include "configclient/windows/serverlog/Window.h"

#include "configclient/Actions.h"
#include "configclient/project/Project.h"
#include "configclient/windows/serverlog/View.h"

namespace dolvane::windows::serverlog {

Window::Window(QWidget* parent)
    : DockWindow(parent, QStringLiteral("ServerLogWindow"),
                 dolvane::Actions::singleton().showServerLogAction)
{
    m_view = new View(dolvane::project::Project::singleton().client(), this);
    setWidget(m_view);
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Server Log"));
}

} // namespace dolvane::windows::serverlog
