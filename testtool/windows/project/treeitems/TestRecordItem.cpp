/*
 * Represents one test record with its image, reference and result as children, and lets the user
 * analyze or remove it. The item points to a record it does not own and leaves the work to the
 * project: removal ends with this item's deletion, and analysis is started there once connection
 * and image size have been checked.
 */
#include "testtool/windows/project/treeitems/TestRecordItem.h"

#include <QIcon>
#include <QKeyEvent>
#include <QMenu>

#include "client/gui/Prompter.h"
#include "testtool/project/Project.h"
#include "testtool/windows/project/treeitems/ImageItem.h"
#include "testtool/windows/project/treeitems/TestReferenceItem.h"
#include "testtool/windows/project/treeitems/TestResultItem.h"

namespace tirsel::windows::project::treeitems {

using tirsel::tasks::core::Reference;
using tirsel::tasks::core::Result;

TestRecordItem::TestRecordItem(QTreeWidgetItem* parent, tirsel::project::Project& project,
                               tirsel::tasks::core::TestRecord* record)
    : ProjectItem(parent, TestRecordType), m_project(project), m_record(record)
{
    // The image decides text, icon and children together: without one, column 1 reads "Image
    // missing", the warning icon is shown and no image item is created. The children reflect the
    // record at construction; data it gains later does not appear through this code.
    const bool hasImage = record->image() != nullptr;
    setText(0, record->name());
    setText(1, hasImage ? QString() : tr("Image missing"));
    setIcon(0, QIcon(QString::fromLatin1(hasImage ? Icon : WarningIcon)));
    if (hasImage) {
        new ImageItem(this, project.client, record->image(), record->sourceFile());
    }
    if (record->hasData(Reference)) {
        new TestReferenceItem(this, project, record);
    }
    if (record->hasData(Result)) {
        new TestResultItem(this, project, record);
    }
}

QVariant TestRecordItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::WhatsThisRole) {
        return QString(helpPrefix(QString::fromLatin1(Icon)) +
                       tr("<b>Test record item</b><br><br>This tree item represents a <em>test "
                          "record</em>. A <em>test record</em> is an image based object "
                          "recognition run, that provides a test image to check the object "
                          "recognition capabilities of the underlying algorithms or its current "
                          "parameter set.<br><br>Call the <b>context menu</b> of this item to get "
                          "a list of the available actions."));
    }
    return ProjectItem::data(column, role);
}

std::unique_ptr<QMenu> TestRecordItem::createContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    // A record without an image can just be removed, so the analyze entry and its separator are
    // left out.
    if (m_record->image() != nullptr) {
        menu->addAction(QIcon(QStringLiteral(":/icons/slide_magnify.png")), tr("Analyze image"),
                        this, &TestRecordItem::analyzeImage_Triggered);
        menu->addSeparator();
    }
    menu->addAction(QIcon(QStringLiteral(":/icons/cross.png")), tr("Remove record"), this,
                    &TestRecordItem::removeRecord);
    return menu;
}

// Delete asks the same question as the menu entry. This item may be gone when removeRecord
// returns, so it must not be used afterwards.
void TestRecordItem::keyPressed(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        removeRecord();
    }
}

// Cancel is the default button, so pressing Enter by reflex keeps the record. Any answer but Yes
// leaves everything unchanged.
void TestRecordItem::removeRecord()
{
    const QMessageBox::StandardButton answer = quorva::gui::prompter().question(
        boxParent(), tr("Remove test record?"),
        tr("Are you sure to remove the test record '%1' from current project?")
            .arg(m_record->name()),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Warning);
    if (answer == QMessageBox::Yes) {
        // Deletes this item through the project's signal: nothing may follow the call.
        m_project.removeTestRecord(m_record);
    }
}

void TestRecordItem::analyzeImage_Triggered()
{
    if (!isConnected(m_project.client)) {
        quorva::gui::prompter().warning(
            boxParent(), tr("Information"),
            tr("Tirsel has to be connected to Quorva Server in order to set the image source."));
        return;
    }
    // The image is tested again, as the record may have lost it since the menu was built. The null
    // test must come first because serverTakes gets the dereferenced image; that call also reports
    // a wrong size itself, so no message is needed here.
    if (m_record->image() == nullptr || !serverTakes(m_project.client, *m_record->image())) {
        return;
    }
    // The streaming configuration is set before the analysis starts, and both calls are reached
    // only with a connection and a fitting image.
    m_project.client.setStreamingConfig(15);
    m_project.analyzeTestRecord(m_record);
}

} // namespace tirsel::windows::project::treeitems
