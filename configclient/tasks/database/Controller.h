#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QWidget>

#include "client/Client.h"
#include "configclient/tasks/database/DatabaseModel.h"

class QListView;

namespace dolvane::tasks::database {

class Task;

// The template list of the task "Database": the thumbnails of the client's templates with the
// task's action buttons below. The current thumbnail is the template Remove and Edit act on; a
// double-click edits it and the context menu offers Edit and Remove. Every rebuild of the list
// forgets the selection, so no action can reach a slot that now holds another template.
class Controller : public QWidget {
    Q_OBJECT

public:
    Controller(Task& task, quorva::com::client::Client& client);
    ~Controller() override;

    QListView* listView() const { return m_listView; }
    DatabaseModel& model() { return m_model; }

private slots:
    void currentItemChanged(const QModelIndex& current, const QModelIndex& previous);
    void showContextMenu(const QPoint& position);
    void modelRebuilt();

private:
    Task& m_task;
    DatabaseModel m_model;
    QListView* m_listView = nullptr;
};

} // namespace dolvane::tasks::database
