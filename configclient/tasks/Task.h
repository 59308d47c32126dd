#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;

namespace dolvane::tasks {

// One task of the configuration client (Camera, Calibration, Database, Object Recognition and
// their sub-tasks). A task builds, in its constructor, a view (shown in the main window's
// centre while the task is current), a controller (shown in the tasks dock below the tree) and
// its actions, and may add sub-tasks. The task tree (RootTask) puts the views and controllers
// into its stacks; the task keeps owning them until they are destroyed with those stacks.
//
// A new task derives from Task, calls setHelpId, setView, setController, addAction and
// addChild in its constructor, and is listed in defaultTaskFactories() (TaskFactories.h).
// Everything runs on the GUI thread.
class Task : public QObject {
    Q_OBJECT

public:
    Task(const QIcon& icon, const QString& name);
    explicit Task(const QString& name);
    // Deletes the view, the controller, every action and every sub-task, in this order; a view
    // or controller destroyed elsewhere already is not deleted again.
    ~Task() override;

    QString name() const { return m_name; }
    QIcon icon() const { return m_icon; }
    // Help context of the task's page; -1 for none.
    int helpId() const { return m_helpId; }
    QWidget* view() const { return m_view; }
    QWidget* controller() const { return m_controller; }
    QList<QAction*> actions() const { return m_actions; }
    const std::vector<std::unique_ptr<Task>>& children() const { return m_children; }

protected:
    void setHelpId(int helpId) { m_helpId = helpId; }
    void setIcon(const QIcon& icon) { m_icon = icon; }
    // Replace (and delete) the present view or controller; the task owns the new one.
    void setView(QWidget* view);
    void setController(QWidget* controller);
    // Appends an action; the task becomes its parent.
    void addAction(QAction* action);
    void addChild(std::unique_ptr<Task> child);

private slots:
    void viewDestroyed();
    void controllerDestroyed();

private:
    QString m_name;
    QIcon m_icon;
    int m_helpId = -1;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_controller;
    QList<QAction*> m_actions;
    std::vector<std::unique_ptr<Task>> m_children;
};

} // namespace dolvane::tasks
