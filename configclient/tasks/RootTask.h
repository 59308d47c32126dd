#pragma once

#include <QModelIndex>
#include <QString>
#include <vector>

#include "client/gui/ExplicitSingleton.h"
#include "configclient/tasks/Task.h"
#include "configclient/tasks/TaskFactories.h"

class QAction;
class QGroupBox;
class QStackedLayout;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace dolvane::tasks {

// The root of the task tree, named "Tasks". Its view is the stack of every task's view (the
// main window's central widget); its controller is the panel of the tasks dock: the tree of
// tasks above a titled group box with the stack of every task's controller. Choosing a task in
// the tree shows its view and controller; the help action (in actions()) opens the help page of
// the current task.
//
// singleton() builds the root with defaultTaskFactories() during the main window's
// construction; the main window destroys it (destroySingleton) before its own widgets.
class RootTask : public Task, public quorva::gui::ExplicitSingleton<RootTask> {
    Q_OBJECT

public:
    // The tree of the given top-level tasks, built in order.
    explicit RootTask(const std::vector<TaskFactory>& factories);
    ~RootTask() override;

    Task* currentTask() const { return m_current; }
    QTreeWidget* tree() const { return m_tree; }
    QStackedWidget* viewStack() const { return m_viewStack; }
    QStackedLayout* controllerStack() const { return m_controllerStack; }
    QGroupBox* groupBox() const { return m_groupBox; }
    QAction* helpAction() const { return m_helpAction; }

    // Makes the task current: its view and controller are shown (each when it has one), the
    // panel takes its name and the help action "Help on the <name> Task" is shown. Null does
    // nothing.
    void setCurrentTask(Task* task);
    // Selects the top-level item of the first child named "Camera" in the tree and returns that
    // task (null when there is none); the stacks and the panel stay as they are.
    Task* selectCameraTask();
    // The first task of the tree (at any depth) with that name; null when there is none.
    Task* findTask(const QString& name) const;

public slots:
    // Makes the child of the root with that name current; other names change nothing.
    void switchTask(const QString& name);
    // Makes the task of a tree item current.
    void clicked(const QModelIndex& index);
    // Opens the help page of the current task.
    void showHelp();

private:
    friend class quorva::gui::ExplicitSingleton<RootTask>;
    RootTask();

    QTreeWidgetItem* addTaskTree(Task* task);

    QTreeWidget* m_tree = nullptr;
    QStackedLayout* m_controllerStack = nullptr;
    QGroupBox* m_groupBox = nullptr;
    QStackedWidget* m_viewStack = nullptr;
    Task* m_current = nullptr;
    QAction* m_helpAction = nullptr;
};

} // namespace dolvane::tasks
