/*
 * Shows the database templates as a grid of thumbnails and turns what the user does there into the
 * task's selection. Making a thumbnail current writes its row into the task's
 * selectedTemplateIndex and enables Remove and Edit; the double-click, the context menu and the
 * buttons then trigger the task's own actions, which read that index. A model reset runs the other
 * way and clears the index, because the rows may then stand for other templates.
 */
#include "configclient/tasks/database/Controller.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "configclient/tasks/database/Task.h"

namespace dolvane::tasks::database {

Controller::Controller(Task& task, quorva::com::client::Client& client)
    : m_task(task), m_model(client)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_listView = new QListView(this);
    m_listView->setViewMode(QListView::IconMode);
    m_listView->setIconSize(QSize(DatabaseModel::ThumbnailSize, DatabaseModel::ThumbnailSize));
    // The thumbnails stand in slot order; dragging one elsewhere would mean nothing.
    m_listView->setMovement(QListView::Static);
    m_listView->setModel(&m_model);
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listView->setResizeMode(QListView::Adjust);
    layout->addWidget(m_listView);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // A default action gives its button icon, text and enabled state, so enabling or disabling the
    // task's action is enough to change the button too.
    for (QAction* action : task.actions()) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // The first press of a double-click has already made the thumbnail current, so the index is
    // set before Edit reads it.
    connect(m_listView, &QListView::doubleClicked, task.editTemplateAction, &QAction::trigger);
    connect(m_listView, &QListView::customContextMenuRequested, this, &Controller::showContextMenu);
    // setModel gives the view a new selection model, so this connection has to come after it;
    // another setModel would need it again.
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &Controller::currentItemChanged);
    // A reset empties the selection model without a currentChanged signal, so the task's index
    // would go stale if it were not cleared from here.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &Controller::modelRebuilt);
}

Controller::~Controller()
{
    // The view must let go of the model before the model (a member) goes.
    m_listView->setModel(nullptr);
}

void Controller::currentItemChanged(const QModelIndex& current, const QModelIndex&)
{
    // Losing the current item leaves the task's index as it is; clearing it is left to
    // modelRebuilt.
    if (!current.isValid()) {
        return;
    }
    m_task.selectedTemplateIndex = current.row();
    m_task.removeTemplateAction->setEnabled(true);
    m_task.editTemplateAction->setEnabled(true);
}

void Controller::showContextMenu(const QPoint& position)
{
    // The menu's actions need a template, so empty space between the thumbnails opens none.
    if (!m_listView->indexAt(position).isValid()) {
        return;
    }
    QMenu menu(this);
    menu.addAction(m_task.editTemplateAction);
    menu.addAction(m_task.removeTemplateAction);
    menu.exec(m_listView->mapToGlobal(position));
}

void Controller::modelRebuilt()
{
    m_task.clearTemplateSelection();
}

} // namespace dolvane::tasks::database
