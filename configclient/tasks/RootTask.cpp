/*
 * Builds the navigation of the tasks dock: it creates the tasks from factories, gathers their
 * views and controllers into two stacks and mirrors the task hierarchy in a tree widget. Each tree
 * item carries its task's pointer, so a click leads through setCurrentTask to the matching stack
 * pages, the panel title and the help action. The tasks must exist before the tree is filled, and
 * both stacks before addTaskTree runs.
 */
#include "configclient/tasks/RootTask.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/gui/CommonSettingsKeys.h"
#include "client/gui/Prompter.h"
#include "configclient/tasks/ControllerWidget.h"
#include "platform/htmlhelp/HtmlHelp.h"

namespace dolvane::tasks {

RootTask::RootTask() : RootTask(defaultTaskFactories()) {}

RootTask::RootTask(const std::vector<TaskFactory>& factories) : Task(QStringLiteral("Tasks"))
{
    // The child order becomes the order of the tree's top-level items, which selectCameraTask
    // relies on when it counts rows.
    for (const TaskFactory& factory : factories) {
        addChild(factory());
    }

    m_helpAction = new QAction(QIcon(QStringLiteral(":/images/icons/taskhelp16.png")),
                               tr("Choose a task to get task specific help"), this);
    m_helpAction->setVisible(false);
    addAction(m_helpAction);
    connect(m_helpAction, &QAction::triggered, this, &RootTask::showHelp);

    // The raw member pointers are for later access only: view stack and panel pass to the base
    // class at the end of the construction, which then owns them.
    auto viewStack = std::make_unique<QStackedWidget>();
    m_viewStack = viewStack.get();
    auto panel = std::make_unique<ControllerWidget>();
    // Has no parent yet; the group box takes it over with setLayout once the pages are in.
    m_controllerStack = new QStackedLayout();

    m_tree = new QTreeWidget(panel.get());
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setIconSize(QSize(16, 16));
    for (const std::unique_ptr<Task>& child : children()) {
        m_tree->addTopLevelItem(addTaskTree(child.get()));
    }

    m_groupBox =
        new QGroupBox(children().empty() ? tr("Task") : children().front()->name(), panel.get());
    m_groupBox->setAlignment(Qt::AlignHCenter);
    m_groupBox->setFlat(true);
    m_groupBox->setLayout(m_controllerStack);
    m_groupBox->setContentsMargins(0, 20, 0, 0);

    auto* column = new QVBoxLayout(panel.get());
    column->addWidget(m_tree, 1);
    column->addWidget(m_groupBox, 3);

    setController(panel.release());
    setView(viewStack.release());

    // The first task is current without the steps of setCurrentTask: the stacks show their
    // first pages and the help action stays hidden until a task is chosen.
    m_current = children().empty() ? nullptr : children().front().get();

    connect(m_tree, &QTreeWidget::clicked, this, &RootTask::clicked);
}

RootTask::~RootTask() = default;

QTreeWidgetItem* RootTask::addTaskTree(Task* task)
{
    auto* item = new QTreeWidgetItem(QStringList(task->name()));
    item->setIcon(0, task->icon());
    // Stored as QObject* because clicked() reads exactly that type out of the variant before it
    // casts back to Task.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(task)));
    item->setSizeHint(0, QSize(50, 18));
    // A sub-task may show its parent's view (Modify shares the calibration view): each widget
    // joins a stack once.
    if (task->view() != nullptr && m_viewStack->indexOf(task->view()) < 0) {
        m_viewStack->addWidget(task->view());
    }
    if (task->controller() != nullptr && m_controllerStack->indexOf(task->controller()) < 0) {
        m_controllerStack->addWidget(task->controller());
    }
    // Recursion adds a parent's pages to the stacks before those of its sub-tasks.
    for (const std::unique_ptr<Task>& child : task->children()) {
        item->addChild(addTaskTree(child.get()));
    }
    return item;
}

void RootTask::setCurrentTask(Task* task)
{
    if (task == nullptr) {
        return;
    }
    m_current = task;
    // A task without a view or controller leaves the earlier page showing in that stack, while the
    // title and the help text still change.
    if (task->view() != nullptr) {
        m_viewStack->setCurrentWidget(task->view());
    }
    if (task->controller() != nullptr) {
        m_controllerStack->setCurrentWidget(task->controller());
    }
    m_groupBox->setTitle(task->name());
    m_groupBox->setContentsMargins(0, 20, 0, 0);
    m_helpAction->setText(tr("Help on the ") + task->name() + tr(" Task"));
    m_helpAction->setVisible(true);
}

// Compares direct children only, and does not move the tree's selection; findTask reaches deeper
// tasks.
void RootTask::switchTask(const QString& name)
{
    for (const std::unique_ptr<Task>& child : children()) {
        if (child->name() == name) {
            setCurrentTask(child.get());
            return;
        }
    }
}

void RootTask::clicked(const QModelIndex& index)
{
    if (!index.isValid()) {
        return;
    }
    // An item without a usable task pointer gives null here, which setCurrentTask ignores.
    setCurrentTask(qobject_cast<Task*>(index.data(Qt::UserRole).value<QObject*>()));
}

Task* RootTask::selectCameraTask()
{
    int row = 0;
    for (const std::unique_ptr<Task>& child : children()) {
        if (child->name() == QLatin1String("Camera")) {
            // Setting the current item does not emit the tree's clicked signal, so no page changes
            // through this call.
            m_tree->setCurrentItem(m_tree->topLevelItem(row));
            return child.get();
        }
        ++row;
    }
    return nullptr;
}

namespace {
// Searches depth first: with children A (holding A1) and B the order is A, A1, B, and the first
// match wins. The starting task itself is not compared.
Task* findIn(const Task& task, const QString& name)
{
    for (const std::unique_ptr<Task>& child : task.children()) {
        if (child->name() == name) {
            return child.get();
        }
        if (Task* found = findIn(*child, name)) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

Task* RootTask::findTask(const QString& name) const
{
    return findIn(*this, name);
}

void RootTask::showHelp()
{
    // There is no current task when the root was built from an empty factory list and none has
    // been set since.
    if (m_current == nullptr) {
        return;
    }
    const QString file =
        quorva::gui::CommonSettingsKeys::helpDir.value() + QStringLiteral("/Dolvane_en.chm");
    const htmlhelp::HtmlHelp::Result result =
        htmlhelp::HtmlHelp::displayContext(file, m_current->helpId(), QApplication::activeWindow());
    if (!result.ok()) {
        quorva::gui::prompter().warning(QApplication::activeWindow(), tr("Help"), result.error);
    }
}

} // namespace dolvane::tasks
