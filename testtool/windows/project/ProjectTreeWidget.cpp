/*
 * Shows a project as a tree and keeps the record items in step with it. Changes arrive through the
 * project's signals, whose slots add, remove or rebuild items; m_recordItems maps each record to
 * its item and must change together with the children of m_records. User actions go the other way:
 * drops, edits and keys act on the project, while clicks send the item's data to the SignalManager
 * hub. m_clicked remembers the last clicked item and is reset before that item is deleted, so that
 * the visualizers are cleared as well.
 */
#include "testtool/windows/project/ProjectTreeWidget.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>

#include "client/gui/Prompter.h"
#include "testtool/project/Project.h"
#include "testtool/project/ProjectException.h"
#include "testtool/windows/project/PasswordDelegate.h"
#include "testtool/windows/project/treeitems/CameraSettingsItem.h"
#include "testtool/windows/project/treeitems/EditorItem.h"
#include "testtool/windows/project/treeitems/ObjectItem.h"
#include "testtool/windows/project/treeitems/TestRecordItem.h"
#include "testtool/windows/project/treeitems/TestRecordRootItem.h"
#include "testtool/windows/project/treeitems/TestReferenceItem.h"
#include "testtool/windows/project/treeitems/TestResultItem.h"

namespace tirsel::windows::project {

using tirsel::tasks::core::Reference;
using tirsel::tasks::core::TestRecord;
using tirsel::util::SignalManager;
using treeitems::ProjectItem;

namespace {

const QString RootIcon = QStringLiteral(":/icons/asterisk.png");

// Walks up the parents from item, starting with item itself, so an item counts as below itself. A
// null item gives false.
bool isBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor)
{
    for (; item != nullptr; item = item->parent()) {
        if (item == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

ProjectTreeWidget::ProjectTreeWidget(tirsel::project::Project& project, QWidget* parent)
    : QTreeWidget(parent), m_project(project)
{
    setMinimumHeight(100);
    setColumnCount(2);
    setHeaderLabels({QString(), tr("Details")});
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    setColumnWidth(0, InitialNameColumnWidth);
    setItemDelegate(new PasswordDelegate(this));
    setWhatsThis(
        tr("<b>Project tree window</b><br><br><img src=\":/help/images/project tree cutout.png\" "
           "align=\"left\"><div>The project tree window contains a tree-like structure "
           "representing the state of the current project.<br><br>Parameters can be set by "
           "directly interacting with the corresponding items. Many items can be <b>edited</b> "
           "by double clicking them. To see an item's actions call its <b>context menu</b>. It "
           "will provide all available interactions of the related element.</div>"));

    // Built apart from the tree, so that setting the items' texts marks nothing modified.
    m_root = new treeitems::EditorItem<QString>(nullptr, &project.name);
    m_root->setIcon(0, QIcon(RootIcon));
    m_root->setWhatsThis(
        0, QStringLiteral("<img src=\"%1\">&nbsp;&nbsp;").arg(RootIcon) +
               tr("<b><em>Project</em> root item</b><br><br>This top level tree node "
                  "contains all objects and information related to the current project. "
                  "Its child nodes can have various meaning.<br><br>The actions "
                  "corresponding to the single objects can be accessed by calling the "
                  "node's <em>context menu</em>.<br>Editable items can be double clicked "
                  "to change its object's properties (see e.g. <em>Camera Settings</em> "
                  "node and its subnodes)."));
    m_camera = new treeitems::CameraSettingsItem(m_root, project.client, &project.cameraSettings);
    m_records = new treeitems::TestRecordRootItem(m_root, project);
    for (TestRecord* record : project.testRecords()) {
        addRecordItem(record, -1);
    }
    m_records->updateCountText();

    connect(this, &QTreeWidget::itemClicked, this, &ProjectTreeWidget::onItemClicked);
    connect(&project, &tirsel::project::Project::testRecordsRebuilt, this,
            &ProjectTreeWidget::onTestRecordsRebuilt);
    connect(&project, &tirsel::project::Project::testRecordAdded, this,
            qOverload<TestRecord*, int>(&ProjectTreeWidget::onTestRecordAdded));
    connect(&project, &tirsel::project::Project::testRecordRemoved, this,
            &ProjectTreeWidget::onTestRecordRemoved);
    connect(&project, &tirsel::project::Project::testDataAdded, this,
            &ProjectTreeWidget::onTestDataAdded);
    connect(&project, &tirsel::project::Project::testDataRemoved, this,
            &ProjectTreeWidget::onTestDataRemoved);
    connect(&project, &tirsel::project::Project::modifiedStatusChanged, viewport(),
            qOverload<>(&QWidget::update));

    SignalManager* hub = SignalManager::singleton();
    // sendData is overloaded, so qOverload has to name the form with a value; the form with the
    // role alone is not connected here.
    connect(this, qOverload<SignalManager::Role, const QVariant&>(&ProjectTreeWidget::sendData),
            hub, &SignalManager::onReceiveData);
    connect(this, &ProjectTreeWidget::showImage, hub, &SignalManager::onShowImage);
    connect(this, &ProjectTreeWidget::showMatchings, hub, &SignalManager::onShowMatchings);
    connect(this, &ProjectTreeWidget::showObjects, hub, &SignalManager::onShowObjects);
    connect(this, &ProjectTreeWidget::showNothing, hub, &SignalManager::onShowNothing);

    // The finished subtree enters the tree in one step. Expanding and measuring the name column
    // come afterwards, because both work on items the view already holds.
    addTopLevelItem(m_root);
    expandToDepth(0);
    fitNameColumn(true);
    setAcceptDrops(true);
    // Files can be dropped on the tree, but its own items cannot be dragged.
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
}

ProjectTreeWidget::~ProjectTreeWidget() = default;

treeitems::TestRecordItem* ProjectTreeWidget::recordItem(TestRecord* record) const
{
    return m_recordItems.value(record, nullptr);
}

QStringList ProjectTreeWidget::mimeTypes() const
{
    // The base class checks a drag against this list, so only data offered as a list of URLs can
    // be dropped.
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions ProjectTreeWidget::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

void ProjectTreeWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles)
{
    // The base class updates the view first; the modified mark is set for any change, whichever
    // item or role it concerns.
    QTreeWidget::dataChanged(topLeft, bottomRight, roles);
    m_project.setModified(true);
}

// Imports each dropped URL as a test record. The target item and the index are ignored, so it does
// not matter where in the tree the files are dropped. Missing data is treated like an empty list.
bool ProjectTreeWidget::dropMimeData(QTreeWidgetItem*, int, const QMimeData* data, Qt::DropAction)
{
    const QList<QUrl> urls = data != nullptr ? data->urls() : QList<QUrl>();
    emit sendData(SignalManager::ShowProgress, QVariant());
    emit sendData(SignalManager::SetProgress, 0);
    emit sendData(SignalManager::SetText, tr("Import images......"));
    // Share of the progress bar for one file: 4 files give 25 each. The test for an empty list
    // avoids a division by zero.
    const float step = urls.isEmpty() ? 0.0f : 100.0f / static_cast<float>(urls.size());
    int added = 0;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        emit sendData(SignalManager::AddProgress, step);
        emit sendData(SignalManager::SetText, tr("Processing '%1'...").arg(path));
        // Caught per file, so one that cannot be imported brings up a warning and the loop goes on
        // with the next; records added before it stay.
        try {
            if (m_project.addTestRecordFromFile(path) != nullptr) {
                ++added;
            }
        } catch (const tirsel::project::ProjectException& error) {
            quorva::gui::prompter().warning(nullptr, tr("Warning"), error.message());
        }
    }
    emit sendData(SignalManager::HideProgress, QVariant());
    if (added > 0) {
        m_records->setExpanded(true);
        quorva::gui::prompter().information(
            this, tr("New test records"),
            tr("%1 image(s) have been added successfully to the project.").arg(added));
    }
    return true;
}

void ProjectTreeWidget::onItemClicked(QTreeWidgetItem* item, int)
{
    auto* clicked = dynamic_cast<ProjectItem*>(item);
    // An item that is not a ProjectItem leaves m_clicked as it was, although the display is still
    // cleared below.
    if (clicked != nullptr) {
        m_clicked = clicked;
    }
    // Sent before anything is looked up, so each early exit below leaves the visualizers empty
    // instead of showing the previous item's data.
    emit showNothing();
    if (clicked == nullptr) {
        return;
    }
    const TestRecord* record = clicked->record();
    if (record == nullptr) {
        return;
    }
    const int kind = clicked->dataKind();
    switch (clicked->type()) {
    case ProjectItem::ImageType:
        if (record->image()) {
            emit showImage(quorva::image::ImageWPtrConst(record->image()));
        }
        break;
    case ProjectItem::MatchingsType:
        if (record->dataMatchings(kind)) {
            emit showMatchings(quorva::database::MatchingsWPtrConst(record->dataMatchings(kind)));
        }
        break;
    case ProjectItem::ObjectsType:
    case ProjectItem::ObjectType: {
        // The image stored with the data of this kind is preferred; the record's own image stands
        // in when there is none. Without an image, a frame and matchings nothing is shown.
        std::shared_ptr<const quorva::image::Image> image = record->dataImage(kind);
        if (!image) {
            image = record->image();
        }
        const auto frame = record->dataFrame(kind);
        const auto matchings = record->dataMatchings(kind);
        if (!image || !frame || !matchings) {
            break;
        }
        // The index -1 goes out for the node that holds all objects. A single object with a
        // negative index is therefore dropped, as it would look the same as that node to the
        // receiver.
        int index = -1;
        if (clicked->type() == ProjectItem::ObjectType) {
            index = static_cast<const treeitems::ObjectItem*>(clicked)->objectIndex();
            if (index < 0) {
                break;
            }
        }
        emit showObjects(quorva::image::ImageWPtrConst(image),
                         quorva::analysis::FrameWPtrConst(frame),
                         quorva::database::MatchingsWPtrConst(matchings), index);
        break;
    }
    default:
        break;
    }
}

std::unique_ptr<QMenu> ProjectTreeWidget::contextMenuFor(QTreeWidgetItem* item)
{
    auto* projectItem = dynamic_cast<ProjectItem*>(item);
    // The range test relies on the order of the type values in ProjectItem: a type gets a menu
    // only if its value lies between these two, both included. Keep this in mind when adding or
    // reordering types.
    if (projectItem == nullptr || projectItem->type() < ProjectItem::CameraSettingsType ||
        projectItem->type() > ProjectItem::TestReferenceType) {
        return nullptr;
    }
    std::unique_ptr<QMenu> menu = projectItem->createContextMenu();
    // An empty menu becomes null, so the caller has one case to test for.
    if (menu && menu->isEmpty()) {
        menu.reset();
    }
    return menu;
}

void ProjectTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // A click beside the items gives a null item, for which contextMenuFor returns no menu.
    const std::unique_ptr<QMenu> menu = contextMenuFor(itemAt(event->pos()));
    if (menu) {
        // The chosen action may delete the item (and so disconnect it) while the menu runs.
        menu->exec(event->globalPos());
    }
}

void ProjectTreeWidget::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    // Qt emits itemClicked for the left button only, so the slot is called directly for the right
    // one. The base class has run by now and has already updated the selection.
    if (event->button() != Qt::RightButton) {
        return;
    }
    const QPoint at = event->position().toPoint();
    if (QTreeWidgetItem* item = itemAt(at)) {
        onItemClicked(item, columnAt(at.x()));
    }
}

void ProjectTreeWidget::fitNameColumn(bool reset)
{
    // A hint of 150 gives 190, 250 stays 250 and 520 gives 400. If the user has dragged the column
    // to 450, a call without reset leaves it there, as no wanted width exceeds 400; a call with
    // reset sets it back to the wanted width.
    const int wanted =
        std::clamp(sizeHintForColumn(0), InitialNameColumnWidth, MaxFittedNameColumnWidth);
    if (reset || wanted > columnWidth(0)) {
        setColumnWidth(0, wanted);
    }
}

void ProjectTreeWidget::keyPressEvent(QKeyEvent* event)
{
    if (auto* item = dynamic_cast<ProjectItem*>(currentItem())) {
        // The item may delete itself here when its record or data is removed, so it must not be
        // used after this call. Delete ends with the item, while other keys also go on to the base
        // class.
        item->keyPressed(event);
        if (event->key() == Qt::Key_Delete) {
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void ProjectTreeWidget::addRecordItem(TestRecord* record, int position)
{
    auto* item = new treeitems::TestRecordItem(nullptr, m_project, record);
    // A negative position or one past the end appends. With 3 children, 1 makes the item the
    // second child, 3 puts it last, and -1 or 5 append it.
    if (position < 0 || position > m_records->childCount()) {
        m_records->addChild(item);
    } else {
        m_records->insertChild(position, item);
    }
    // Must follow the insertion, because setExpanded has no effect on an item outside a tree.
    item->setExpanded(true);
    m_recordItems.insert(record, item);
}

// Call this before deleting item. The check follows the parents of the clicked item, which needs
// them alive; after the deletion m_clicked would already be null by itself and showNothing would
// not be sent.
void ProjectTreeWidget::forgetClickedBelow(const QTreeWidgetItem* item)
{
    if (m_clicked && isBelow(m_clicked.data(), item)) {
        m_clicked.clear();
        emit showNothing();
    }
}

void ProjectTreeWidget::onTestRecordsRebuilt()
{
    // Both references to the old items are dropped before the items are deleted. takeChildren
    // detaches the children first, so the list being deleted does not change while qDeleteAll runs
    // through it.
    m_clicked.clear();
    m_recordItems.clear();
    qDeleteAll(m_records->takeChildren());
    for (TestRecord* record : m_project.testRecords()) {
        addRecordItem(record, -1);
    }
    m_records->updateCountText();
    m_records->setExpanded(true);
    fitNameColumn(true);
    emit showNothing();
}

void ProjectTreeWidget::onTestRecordAdded(TestRecord* record, int position)
{
    // A record that already has an item is ignored, so announcing it twice does not show it twice.
    if (record == nullptr || m_recordItems.contains(record)) {
        return;
    }
    addRecordItem(record, position);
    m_records->updateCountText();
    m_records->setExpanded(true);
    // Without reset the column can only grow, so adding a record never undoes a width the user has
    // chosen.
    fitNameColumn(false);
}

void ProjectTreeWidget::onTestRecordAdded(TestRecord* record)
{
    onTestRecordAdded(record, -1);
}

void ProjectTreeWidget::onTestRecordRemoved(TestRecord* record)
{
    // Takes the entry out of the map and returns null for an unknown record. The record pointer
    // serves only as a key here and is not dereferenced.
    treeitems::TestRecordItem* item = m_recordItems.take(record);
    if (item == nullptr) {
        return;
    }
    forgetClickedBelow(item);
    delete item;
    m_records->updateCountText();
    m_records->setExpanded(true);
}

void ProjectTreeWidget::onTestDataAdded(TestRecord* record, int kind)
{
    treeitems::TestRecordItem* item = recordItem(record);
    if (item == nullptr) {
        return;
    }
    QTreeWidgetItem* added = nullptr;
    // Any kind other than Reference is treated as a result; onTestDataRemoved makes the same
    // choice, and the two must stay in line.
    if (kind == Reference) {
        auto* reference = new treeitems::TestReferenceItem(nullptr, m_project, record);
        // Right after the image item, before a result, as when the record item is built.
        const bool hasImageItem =
            item->childCount() > 0 && item->child(0)->type() == ProjectItem::ImageType;
        // Children image, result become image, reference, result; without an image item the
        // reference goes to the front.
        item->insertChild(hasImageItem ? 1 : 0, reference);
        added = reference;
    } else {
        added = new treeitems::TestResultItem(item, m_project, record);
    }
    item->setExpanded(true);
    added->setExpanded(true);
}

void ProjectTreeWidget::onTestDataRemoved(TestRecord* record, int kind)
{
    treeitems::TestRecordItem* item = recordItem(record);
    if (item == nullptr) {
        return;
    }
    const int wanted =
        kind == Reference ? ProjectItem::TestReferenceType : ProjectItem::TestResultType;
    // Removes the first child of the wanted type, or nothing if there is none. Deleting a child
    // shifts the indices of those after it, so the loop ends right there.
    for (int index = 0; index < item->childCount(); ++index) {
        QTreeWidgetItem* child = item->child(index);
        if (child->type() == wanted) {
            forgetClickedBelow(child);
            delete child;
            return;
        }
    }
}

} // namespace tirsel::windows::project
