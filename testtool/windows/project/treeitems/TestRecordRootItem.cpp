/*
 * Builds the root item for a project's records and offers actions on all of them at once. The
 * state behind each menu entry is read from the project whenever the menu is built, so no flags
 * are kept here. Each slot first asks the user where data could be lost and then hands the work to
 * the project. The item doesn't change its own children. The count in column 1 follows the tree,
 * not the project, so updateCountText has to run after children are added or removed.
 */
#include "testtool/windows/project/treeitems/TestRecordRootItem.h"

#include <QIcon>
#include <QMenu>
#include <QMutexLocker>
#include <algorithm>

#include "client/gui/Prompter.h"
#include "testtool/project/Project.h"

namespace tirsel::windows::project::treeitems {

using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;
using tirsel::tasks::core::TestRecord;

namespace {

// Stops at the first record that satisfies the predicate and gives false for a project without
// records. The list must not contain null pointers, since each one is dereferenced before the
// predicate sees it.
template <typename Predicate>
bool anyRecord(const tirsel::project::Project& project, Predicate predicate)
{
    const QVector<TestRecord*> records = project.testRecords();
    return std::any_of(records.begin(), records.end(),
                       [&](const TestRecord* record) { return predicate(*record); });
}

bool anyWithImage(const tirsel::project::Project& project)
{
    return anyRecord(project, [](const TestRecord& record) { return record.image() != nullptr; });
}

// The kind is Reference or Result, the same constants the project takes in removeAllTestData.
bool anyWith(const tirsel::project::Project& project, int kind)
{
    return anyRecord(project, [kind](const TestRecord& record) { return record.hasData(kind); });
}

// Yes keeps overwriting on, No turns it off; false for Cancel.
bool askOverwrite(QWidget* parent, const QString& title, const QString& text, bool& overwrite)
{
    // The flag is only ever cleared here, so callers pass it in as true. Yes and Cancel both leave
    // it as it was, and only the return value tells them apart.
    const QMessageBox::StandardButton answer = quorva::gui::prompter().question(
        parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        return true;
    }
    if (answer == QMessageBox::No) {
        overwrite = false;
        return true;
    }
    return false;
}

// Cancel is passed as the last button, and anything but Yes counts as a refusal, so nothing is
// removed without an explicit Yes.
bool confirm(QWidget* parent, const QString& title, const QString& text)
{
    return quorva::gui::prompter().question(parent, title, text,
                                            QMessageBox::Yes | QMessageBox::Cancel,
                                            QMessageBox::Cancel) == QMessageBox::Yes;
}

} // namespace

TestRecordRootItem::TestRecordRootItem(QTreeWidgetItem* parent, tirsel::project::Project& project)
    : ProjectItem(parent, TestRecordRootType), m_project(project)
{
    const QString icon = QString::fromLatin1(Icon);
    setText(0, tr("Test Records"));
    setIcon(0, QIcon(icon));
    setWhatsThis(0, helpPrefix(icon) +
                        tr("<b><em>Test records</em> root item</b><br><br>This item contains a "
                           "list of all <em>test records</em> associated with the current "
                           "project. Use the item's <b>context menu</b> to process all test "
                           "records or to gain access to further, item-specific actions."));
    // The constructor adds no children itself, so this sets the starting text. Later changes need
    // their own call.
    updateCountText();
}

void TestRecordRootItem::updateCountText()
{
    const int count = childCount();
    if (count == 0) {
        setText(1, tr("No records"));
    } else if (count == 1) {
        setText(1, tr("1 record"));
    } else {
        setText(1, tr("%1 records").arg(count));
    }
}

// The caller owns the menu, while its actions call slots of this item. With no records the menu
// comes back empty, not null. For example, two records of which one has an image and a result, and
// neither has reference data, give: analyze, use results, separator, remove records, remove
// results.
std::unique_ptr<QMenu> TestRecordRootItem::createContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    if (m_project.testRecordCount() == 0) {
        return menu;
    }
    if (anyWithImage(m_project)) {
        menu->addAction(QIcon(QStringLiteral(":/icons/slides_magnify.png")),
                        tr("Analyze all images"), this,
                        &TestRecordRootItem::analyzeAllImages_Triggered);
    } else {
        // A disabled entry stands in for the action, so the user sees why nothing can be analyzed.
        menu->addAction(tr("No valid images to analyze"))->setEnabled(false);
    }
    // Asked once and used for two entries: taking over the results and removing them.
    const bool results = anyWith(m_project, Result);
    if (results) {
        menu->addAction(QIcon(QStringLiteral(":/icons/award_star_gold.png")),
                        tr("Use all results as reference data"), this,
                        &TestRecordRootItem::useAllResultsAsReferences_Triggered);
    }
    menu->addSeparator();
    menu->addAction(QIcon(QStringLiteral(":/icons/remove_all_records.png")),
                    tr("Remove all test records"), this,
                    &TestRecordRootItem::removeAllRecords_Triggered);
    if (anyWith(m_project, Reference)) {
        menu->addAction(QIcon(QStringLiteral(":/icons/remove_all_references.png")),
                        tr("Remove all test reference data"), this,
                        &TestRecordRootItem::removeAllReferenceData_Triggered);
    }
    if (results) {
        menu->addAction(QIcon(QStringLiteral(":/icons/remove_all_results.png")),
                        tr("Remove all test results"), this,
                        &TestRecordRootItem::removeAllResults_Triggered);
    }
    return menu;
}

void TestRecordRootItem::removeAllRecords_Triggered()
{
    if (confirm(boxParent(), tr("Remove all test records?"),
                tr("Are you sure to remove all test records from current project?"))) {
        m_project.removeAllTestRecords();
    }
}

void TestRecordRootItem::removeAllReferenceData_Triggered()
{
    if (confirm(boxParent(), tr("Remove all test reference data?"),
                tr("Are you sure to remove all test reference data from current project?"))) {
        m_project.removeAllTestData(Reference);
    }
}

void TestRecordRootItem::removeAllResults_Triggered()
{
    if (confirm(boxParent(), tr("Remove all test results?"),
                tr("Are you sure to remove all test results from current project?"))) {
        m_project.removeAllTestData(Result);
    }
}

void TestRecordRootItem::analyzeAllImages_Triggered()
{
    // Checked before the overwrite question, so the user isn't asked about results when no
    // analysis can start.
    if (!isConnected(m_project.client)) {
        quorva::gui::prompter().information(
            boxParent(), tr("Information"),
            tr("Tirsel has to be connected to Quorva Server in order to set the image source."));
        return;
    }
    // Without any result the question is skipped and the flag stays true, as there is nothing to
    // overwrite. With results, No still starts the processing but passes false; only Cancel ends
    // it here.
    bool overwrite = true;
    if (anyWith(m_project, Result) &&
        !askOverwrite(boxParent(), tr("Overwrite existing results?"),
                      tr("At least one test record has a result. Shall all existing results be "
                         "overwritten?"),
                      overwrite)) {
        return;
    }
    m_project.processAllTestRecords(overwrite, boxParent());
}

void TestRecordRootItem::useAllResultsAsReferences_Triggered()
{
    bool overwrite = true;
    if (anyWith(m_project, Reference) &&
        !askOverwrite(boxParent(), tr("Overwrite existing reference data?"),
                      tr("At least one test record contains reference data. Shall all existing "
                         "reference data be overwritten?"),
                      overwrite)) {
        return;
    }
    // From here on the code works through this local reference and not through the item's member.
    tirsel::project::Project& project = m_project;
    {
        // The inner block releases the mutex as soon as the flag is set. Holding it during the
        // long call would block everyone who wants to read the flag.
        QMutexLocker lock(&project.runningMutex);
        project.running = true;
    }
    // The project's signals rebuild this item's children while it runs; nothing below
    // touches them.
    project.useAllResultsAsReference(overwrite);
    // Taken again to clear the flag; this lock lasts until the function returns.
    QMutexLocker lock(&project.runningMutex);
    project.running = false;
}

} // namespace tirsel::windows::project::treeitems
