/*
 * Shows the reference data of one record and lets the user remove it. The children come from the
 * helper that the result item uses too, so both branches of a record look alike. The menu action
 * and the Delete key end in the same slot, which asks for confirmation and leaves the removal to
 * the project.
 */
#include "testtool/windows/project/treeitems/TestReferenceItem.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMenu>

#include "client/gui/Prompter.h"
#include "testtool/project/Project.h"
#include "testtool/windows/project/treeitems/TestResultItem.h"

namespace tirsel::windows::project::treeitems {

using tirsel::tasks::core::Reference;

TestReferenceItem::TestReferenceItem(QTreeWidgetItem* parent, tirsel::project::Project& project,
                                     tirsel::tasks::core::TestRecord* record)
    : ProjectItem(parent, TestReferenceType), m_project(project)
{
    setText(0, tr("Reference"));
    setIcon(0, QIcon(QString::fromLatin1(Icon)));
    // The record is dereferenced without a check, so the constructor needs a non-null one.
    TestResultItem::addDataChildren(this, *record, Reference);
}

// The help text is produced on request and not stored in the item; every other column and role
// goes to the base class.
QVariant TestReferenceItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::WhatsThisRole) {
        return tr("<b>Test record reference data item</b><br><br>This tree item represents the "
                  "<em>reference data</em> of the test record. The reference contains frame "
                  "data and matchings.<br><br>Call the <b>context menu</b> of this item to get "
                  "a list of the available actions.");
    }
    return ProjectItem::data(column, role);
}

std::unique_ptr<QMenu> TestReferenceItem::createContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QIcon(QStringLiteral(":/icons/cross.png")), tr("Remove reference data"), this,
                    &TestReferenceItem::removeReference);
    return menu;
}

void TestReferenceItem::keyPressed(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        removeReference();
    }
}

// The record is looked up when the slot runs, and without one nothing happens. The removal is the
// last step, so nothing of this item is used after it.
void TestReferenceItem::removeReference()
{
    tirsel::tasks::core::TestRecord* const owner = record();
    if (owner == nullptr) {
        return;
    }
    if (quorva::gui::prompter().question(
            boxParent(), tr("Remove test reference data?"),
            tr("Are you sure to remove the reference data for test record '%1' from current "
               "project?")
                .arg(owner->name()),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel,
            QMessageBox::Warning) == QMessageBox::Yes) {
        m_project.removeTestData(owner, Reference);
    }
}

} // namespace tirsel::windows::project::treeitems
