/*
 * Keeps a task's widgets, actions and sub-tasks and releases them in a fixed order. Views and
 * controllers may also be deleted by the stacks that parent them, so they are held in guarded
 * pointers that become null.
 */
#include "configclient/tasks/Task.h"

#include <QAction>

namespace dolvane::tasks {

Task::Task(const QIcon& icon, const QString& name) : m_name(name), m_icon(icon) {}

Task::Task(const QString& name) : m_name(name) {}

Task::~Task()
{
    delete m_view.data();
    delete m_controller.data();
    qDeleteAll(m_actions);
    m_actions.clear();
    m_children.clear();
}

void Task::setView(QWidget* view)
{
    // Deleting the old view runs viewDestroyed, which clears the pointer; the new view must
    // therefore be stored afterwards.
    delete m_view.data();
    m_view = view;
    if (view != nullptr) {
        connect(view, &QObject::destroyed, this, &Task::viewDestroyed);
    }
}

void Task::setController(QWidget* controller)
{
    delete m_controller.data();
    m_controller = controller;
    if (controller != nullptr) {
        connect(controller, &QObject::destroyed, this, &Task::controllerDestroyed);
    }
}

void Task::addAction(QAction* action)
{
    action->setParent(this);
    m_actions.append(action);
}

void Task::addChild(std::unique_ptr<Task> child)
{
    m_children.push_back(std::move(child));
}

void Task::viewDestroyed()
{
    m_view = nullptr;
}

void Task::controllerDestroyed()
{
    m_controller = nullptr;
}

} // namespace dolvane::tasks
