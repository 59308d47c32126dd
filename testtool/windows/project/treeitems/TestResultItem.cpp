/*
 * Shows the result of one record and lets the user turn it into reference data or remove it. Both
 * slots look up the record at the time of the call, ask where data would be lost and pass the
 * change to the project. The project's signals can delete this item during such a call, so
 * whatever is needed later must be fetched beforehand.
 */
#include "testtool/windows/project/treeitems/TestResultItem.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMenu>

#include "client/gui/Prompter.h"
#include "testtool/project/Project.h"
#include "testtool/windows/project/treeitems/MatchingsItem.h"
#include "testtool/windows/project/treeitems/ObjectsItem.h"

namespace tirsel::windows::project::treeitems {

using quorva::gui::prompter;
using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;

TestResultItem::TestResultItem(QTreeWidgetItem* parent, tirsel::project::Project& project,
                               tirsel::tasks::core::TestRecord* record)
    : ProjectItem(parent, TestResultType), m_project(project)
{
    setText(0, tr("Result"));
    setIcon(0, QIcon(QString::fromLatin1(Icon)));
    addDataChildren(this, *record, Result);
}

// Static because the reference item fills its own branch with it as well. The new items belong to
// the parent they are created under.
void TestResultItem::addDataChildren(QTreeWidgetItem* parent,
                                     const tirsel::tasks::core::TestRecord& record, int kind)
{
    new MatchingsItem(parent, kind);
    // The shared pointer keeps the frame alive while the objects item is built from it. A missing
    // frame or an object count of 0 leaves the matchings item as the only child.
    const std::shared_ptr<quorva::analysis::Frame> frame = record.dataFrame(kind);
    if (frame && frame->ObjectCount > 0) {
        new ObjectsItem(parent, *frame, kind);
    }
}

QVariant TestResultItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::WhatsThisRole) {
        return tr("<b>Test record result item</b><br><br>This tree item represents the "
                  "<em>result</em> of the test record. The result contains frame data and "
                  "matchings returned by Quorva Server.<br><br>Call the <b>context menu</b> of "
                  "this item to get a list of the available actions.");
    }
    return ProjectItem::data(column, role);
}

std::unique_ptr<QMenu> TestResultItem::createContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QIcon(QStringLiteral(":/icons/award_star_gold.png")),
                    tr("Use as reference data"), this, &TestResultItem::useResultAsReference);
    menu->addAction(QIcon(QStringLiteral(":/icons/cross.png")), tr("Remove result"), this,
                    &TestResultItem::removeResult);
    return menu;
}

// Delete goes through the same confirmation as the menu action; other keys do nothing here.
void TestResultItem::keyPressed(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        removeResult();
    }
}

void TestResultItem::useResultAsReference()
{
    tirsel::tasks::core::TestRecord* const owner = record();
    if (owner == nullptr) {
        return;
    }
    // Fetched before the project call because the error box below still needs it when this item
    // may be gone.
    QWidget* const parent = boxParent();
    // The question appears only if there is reference data to lose. A record without any is
    // changed at once.
    if (owner->hasData(Reference) &&
        prompter().question(parent, tr("Use result as reference data"),
                            tr("This test record already contains reference data. The existing "
                               "data will be overridden. Continue?"),
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    // Deletes this item through the project's signals: nothing of it is used afterwards.
    try {
        m_project.useResultAsReference(owner);
    } catch (const std::exception& error) {
        // Uses only the local parent and the exception, no members of the item.
        prompter().critical(parent, tr("Error"), messageOf(error));
    }
}

void TestResultItem::removeResult()
{
    tirsel::tasks::core::TestRecord* const owner = record();
    if (owner == nullptr) {
        return;
    }
    if (prompter().question(
            boxParent(), tr("Remove test result?"),
            tr("Are you sure to remove the result for test record '%1' from current project?")
                .arg(owner->name()),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel,
            QMessageBox::Warning) == QMessageBox::Yes) {
        // Last statement on purpose: nothing of the item is touched once the project has removed
        // the data.
        m_project.removeTestData(owner, Result);
    }
}

} // namespace tirsel::windows::project::treeitems
