/*
 * Carries out learning, editing and removing templates, with the checks and questions around them.
 * Each of the three slots works on copies: it reads the client's data under dataLock, releases the
 * lock before a dialog or question opens, and afterwards takes a fresh copy of the database as the
 * base of the change. The result goes to ConfigurationChanges as a whole database. Which object or
 * template is meant comes from selectedObjectId and selectedTemplateIndex, which the view and the
 * list maintain.
 */
#include "configclient/tasks/database/Task.h"

#include <QAction>
#include <QKeySequence>
#include <algorithm>
#include <memory>
#include <vector>

#include "client/analysis/FrameHelpers.h"
#include "client/database/TemplateLearning.h"
#include "client/gui/Prompter.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/database/Controller.h"
#include "configclient/tasks/database/TemplateDialog.h"
#include "configclient/tasks/database/View.h"
#include "vision/Exception.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::tasks::database {

namespace {
QAction* makeAction(QObject* parent, const char* icon, const char* text)
{
    auto* action = new QAction(QIcon(QString::fromLatin1(icon)), QString::fromLatin1(text), parent);
    // Actions start disabled because nothing is selected yet; for Remove and Edit the list enables
    // them once a thumbnail becomes current.
    action->setEnabled(false);
    return action;
}
} // namespace

Task::Task(quorva::com::client::Client& client, project::ConfigurationChanges& changes)
    : dolvane::tasks::Task(QIcon(QStringLiteral(":/images/icons/database16.png")),
                           QStringLiteral("Database")),
      runDialog([](TemplateDialog& dialog) { return dialog.exec() == QDialog::Accepted; }),
      m_client(client), m_changes(changes)
{
    setHelpId(HelpId);
    createTemplateAction = makeAction(this, ":/images/icons/add16.png", "Create Template");
    removeTemplateAction = makeAction(this, ":/images/icons/remove16.png", "Remove Template");
    editTemplateAction = makeAction(this, ":/images/icons/edit16.png", "Edit Template");
    removeTemplateAction->setShortcut(QKeySequence(Qt::Key_Delete));
    addAction(createTemplateAction);
    addAction(removeTemplateAction);
    addAction(editTemplateAction);
    connect(createTemplateAction, &QAction::triggered, this, &Task::createTemplate);
    connect(removeTemplateAction, &QAction::triggered, this, &Task::removeTemplate);
    connect(editTemplateAction, &QAction::triggered, this, &Task::editTemplate);
    setView(new View(*this, client));
    // The controller's constructor makes a button for each entry of actions() and connects to
    // editTemplateAction, so the actions must exist and be added before this point.
    setController(new Controller(*this, client));
}

Task::~Task() = default;

View* Task::databaseView() const
{
    // The cast is unchecked and relies on the constructor having set a database View; setting a
    // view of another type would break it. The same holds for templateList and the controller.
    return static_cast<View*>(view());
}

Controller* Task::templateList() const
{
    return static_cast<Controller*>(controller());
}

void Task::clearTemplateSelection()
{
    // The index and the two actions change together: -1 with Remove and Edit disabled, a row with
    // both enabled.
    selectedTemplateIndex = -1;
    removeTemplateAction->setEnabled(false);
    editTemplateAction->setEnabled(false);
}

std::unique_ptr<quorva::database::Database> Task::databaseNow() const
{
    quorva::concurrent::Lock lock(m_client.dataLock);
    return std::make_unique<quorva::database::Database>(m_client.database);
}

void Task::pushTemplates(const quorva::database::Database& before,
                         const std::vector<quorva::database::Template>& templates,
                         const QString& text)
{
    // Starting from a copy of the old database keeps whatever it holds besides the templates.
    auto after = std::make_unique<quorva::database::Database>(before);
    after->setTemplates(templates);
    m_changes.setDatabase(*after, text);
}

bool Task::refusedAsFull(std::size_t templateCount)
{
    // With 31 templates one more fits; with 32 the warning appears and the caller has to stop.
    if (templateCount < static_cast<std::size_t>(MaxTemplates)) {
        return false;
    }
    quorva::gui::prompter().warning(
        nullptr, tr("Database full"),
        tr("The database holds %1 templates, as many as the server accepts. Remove a template "
           "before you learn a new one.")
            .arg(MaxTemplates));
    return true;
}

void Task::createTemplate()
{
    auto frame = std::make_unique<quorva::analysis::Frame>();
    std::vector<quorva::database::Template> templates;
    {
        // One lock covers both copies, so the frame and the templates belong to the same moment.
        quorva::concurrent::Lock lock(m_client.dataLock);
        *frame = m_client.frame;
        templates = m_client.database.templates();
    }
    // The ID was picked in an earlier frame and its object may be gone from this one; then, as
    // with no selection, nothing is learned.
    const quorva::analysis::FrameObject* object =
        selectedObjectId < 0 ? nullptr : quorva::analysis::findObject(*frame, selectedObjectId);
    if (object == nullptr) {
        return;
    }
    if (refusedAsFull(templates.size())) {
        return;
    }
    // The new ID is one above the highest in use, and gaps are not filled: IDs 0, 1 and 5 lead to
    // 6. Starting at -1 gives the first template of an empty database the ID 0.
    std::int32_t highest = -1;
    for (const auto& templ : templates) {
        highest = std::max(highest, templ.ID);
    }
    // From here on highest + 1 is at most 32767. The message computes that sum in 64 bits, since a
    // stored ID could be the largest 32-bit number.
    if (highest >= MaxTemplateId) {
        quorva::gui::prompter().warning(
            nullptr, tr("No free template ID"),
            tr("A new template would get the ID %1, above the largest ID %2. Give the template "
               "with the ID %3 a smaller one first.")
                .arg(QString::number(static_cast<qint64>(highest) + 1),
                     QString::number(MaxTemplateId), QString::number(highest)));
        return;
    }
    auto learned = std::make_unique<quorva::database::Template>();
    quorva::database::learnTemplate(*learned, highest + 1, *object);
    TemplateDialog dialog(*learned);
    // The dialog has made its own copy, so this one need not stay in memory while the dialog is
    // open.
    learned.reset();
    if (!runDialog(dialog)) {
        return;
    }
    // The database may have been replaced while the dialog was open (a connection fetches the
    // server's): the new step starts from the database as it is now.
    const std::unique_ptr<quorva::database::Database> before = databaseNow();
    templates = before->templates();
    // The replacement may have brought more templates than were counted before the dialog, so the
    // limit is checked again on the fresh copy.
    if (refusedAsFull(templates.size())) {
        return;
    }
    templates.push_back(dialog.editedTemplate());
    pushTemplates(*before, templates, QStringLiteral("Add template"));
}

void Task::removeTemplate()
{
    // The index is read after the answer: if the list was rebuilt while the question was open, it
    // is -1 by then and not the row of some other template.
    const QMessageBox::StandardButton answer = quorva::gui::prompter().question(
        nullptr, tr("Remove template?"),
        tr("Are you sure to remove the selected template from the database?"),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Warning);
    if (answer != QMessageBox::Yes) {
        return;
    }
    const std::unique_ptr<quorva::database::Database> before = databaseNow();
    auto after = std::make_unique<quorva::database::Database>(*before);
    // A step is pushed only if the removal succeeded, which keeps steps without a change off the
    // undo stack.
    if (after->removeTemplate(selectedTemplateIndex)) {
        m_changes.setDatabase(*after, QStringLiteral("Remove template"));
    }
    // The templates behind the removed slot move up, so the old index would now mean a different
    // one.
    clearTemplateSelection();
}

void Task::editTemplate()
{
    // The list is rebuilt (and the selection cleared) while the dialog is open when the
    // database is replaced meanwhile; the slot picked at the start is the one edited.
    const std::int32_t index = selectedTemplateIndex;
    std::unique_ptr<quorva::database::Template> current;
    {
        quorva::concurrent::Lock lock(m_client.dataLock);
        // The index is checked under the same lock as the copy, so the database cannot shrink
        // between the two.
        if (index < 0 || index >= m_client.database.templateCount()) {
            throw quorva::Exception("Invalid template index.");
        }
        current = std::make_unique<quorva::database::Template>(
            m_client.database.templates()[static_cast<std::size_t>(index)]);
    }
    TemplateDialog dialog(*current);
    current.reset();
    if (!runDialog(dialog)) {
        return;
    }
    // The edited template goes into a fresh copy, so changes made to other slots while the dialog
    // was open are kept.
    const std::unique_ptr<quorva::database::Database> before = databaseNow();
    std::vector<quorva::database::Template> templates = before->templates();
    // The list may have shrunk while the dialog was open.
    if (index >= static_cast<std::int32_t>(templates.size())) {
        throw quorva::Exception("Invalid template index.");
    }
    templates[static_cast<std::size_t>(index)] = dialog.editedTemplate();
    pushTemplates(*before, templates, QStringLiteral("Edit template"));
}

} // namespace dolvane::tasks::database
