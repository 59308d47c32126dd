#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>
#include <memory>

#include "testtool/util/SignalManager.h"
#include "testtool/util/WeakReferences.h"
#include "testtool/windows/project/treeitems/ProjectItem.h"

class QMenu;

namespace tirsel::project {
class Project;
}
namespace tirsel::tasks::core {
class TestRecord;
}

namespace tirsel::windows::project {

namespace treeitems {
template <typename T> class EditorItem;
class CameraSettingsItem;
class TestRecordItem;
class TestRecordRootItem;
} // namespace treeitems

// The test project it is given as a tree: its name, the camera settings and the test records down
// to the single objects of an analysis. Dropping image files imports them as records; clicking an
// item asks the visualizers (through the signal hub) to show its data; each item's context menu
// and the Delete key act on the project. The tree never changes records itself: it calls the
// project and rebuilds its record items from the project's signals.
class ProjectTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    // The name column starts this wide and grows with the names it shows up to the maximum;
    // the user can drag it wider still.
    static constexpr int InitialNameColumnWidth = 190;
    static constexpr int MaxFittedNameColumnWidth = 400;

    // project outlives the tree; its items act on it.
    explicit ProjectTreeWidget(tirsel::project::Project& project, QWidget* parent = nullptr);
    ~ProjectTreeWidget() override;

    treeitems::EditorItem<QString>* rootItem() const { return m_root; }
    treeitems::CameraSettingsItem* cameraItem() const { return m_camera; }
    treeitems::TestRecordRootItem* recordsItem() const { return m_records; }
    // The item of a record, or none.
    treeitems::TestRecordItem* recordItem(tirsel::tasks::core::TestRecord* record) const;
    // The item last clicked while it exists.
    treeitems::ProjectItem* clickedItem() const { return m_clicked; }

    // The context menu the tree shows for an item: the item's own for records, camera, image,
    // result and reference items, none for any other and for an empty menu.
    static std::unique_ptr<QMenu> contextMenuFor(QTreeWidgetItem* item);

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;

signals:
    void sendData(tirsel::util::SignalManager::Role role, const QVariant& data);
    void sendData(tirsel::util::SignalManager::Role role);
    void showImage(quorva::image::ImageWPtrConst image);
    void showMatchings(quorva::database::MatchingsWPtrConst matchings);
    void showObjects(quorva::image::ImageWPtrConst image, quorva::analysis::FrameWPtrConst frame,
                     quorva::database::MatchingsWPtrConst matchings, int objectIndex);
    void showNothing();

public slots:
    // Every change of an item's data (an edit or a text set by the program) marks the project
    // modified.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void onItemClicked(QTreeWidgetItem* item, int column);
    void onTestRecordsRebuilt();
    void onTestRecordAdded(tirsel::tasks::core::TestRecord* record, int position);
    void onTestRecordAdded(tirsel::tasks::core::TestRecord* record);
    void onTestRecordRemoved(tirsel::tasks::core::TestRecord* record);
    void onTestDataAdded(tirsel::tasks::core::TestRecord* record, int kind);
    void onTestDataRemoved(tirsel::tasks::core::TestRecord* record, int kind);

protected:
    bool dropMimeData(QTreeWidgetItem* parent, int index, const QMimeData* data,
                      Qt::DropAction action) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A right-click selects the item under it (as any press does) and shows it as a left click
    // does, so the image area never shows another item than the one selected.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void addRecordItem(tirsel::tasks::core::TestRecord* record, int position);
    // Forgets the clicked item and clears the visualizers when it is item or lies below it.
    void forgetClickedBelow(const QTreeWidgetItem* item);
    // Widens the name column to its names (at most MaxFittedNameColumnWidth); `reset` lets it
    // narrow down to InitialNameColumnWidth for a new set of records, else it only grows.
    void fitNameColumn(bool reset);

    tirsel::project::Project& m_project;
    treeitems::EditorItem<QString>* m_root = nullptr;
    treeitems::CameraSettingsItem* m_camera = nullptr;
    treeitems::TestRecordRootItem* m_records = nullptr;
    QHash<tirsel::tasks::core::TestRecord*, treeitems::TestRecordItem*> m_recordItems;
    QPointer<treeitems::ProjectItem> m_clicked;
};

} // namespace tirsel::windows::project
