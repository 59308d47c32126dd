/*
 * Puts the given content into the dock and passes translate to followLanguage, leaving the window
 * title to that method.
 */
#include "configclient/tasks/Window.h"

#include "configclient/Actions.h"

namespace dolvane::tasks {

Window::Window(QWidget* parent, QWidget* content)
    : DockWindow(parent, QStringLiteral("TasksWindow"),
                 dolvane::Actions::singleton().showTasksAction)
{
    setWidget(content);
    followLanguage(this, &Window::translate);
}

void Window::translate()
{
    setWindowTitle(tr("Tasks"));
}

} // namespace dolvane::tasks
