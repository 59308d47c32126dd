#pragma once

#include <QObject>
#include <QString>
#include <QTreeWidgetItem>
#include <memory>

class QKeyEvent;
class QMenu;
class QWidget;

namespace quorva::com::client {
class Client;
}
namespace tirsel::tasks::core {
class TestRecord;
}
namespace quorva::image {
class Image;
}

namespace tirsel::windows::project::treeitems {

// Base of every item of the project tree: a QObject (for the slots its menu entries call and
// for its translation context) that is also the tree item. Items are selectable and enabled
// only; editable items add the flag themselves.
class ProjectItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT

public:
    // The tree item type of each kind of item.
    enum ItemType {
        EditorType = 0,
        CameraSettingsType = 1001,
        TestRecordRootType = 1002,
        TestRecordType = 1003,
        ImageType = 1004,
        TestResultType = 1005,
        TestReferenceType = 1006,
        MatchingsType = 1007,
        ObjectsType = 1008,
        ObjectType = 1009
    };

    // Created as child of parent (none for a top-level item).
    ProjectItem(QTreeWidgetItem* parent, int type);
    ~ProjectItem() override;

    // The item's context menu, or none; the base offers none.
    virtual std::unique_ptr<QMenu> createContextMenu();
    // A key pressed while the item is current; the base ignores every key.
    virtual void keyPressed(QKeyEvent* event);

    // The record of the record item at or above this item, or none.
    tirsel::tasks::core::TestRecord* record() const;
    // The kind (0 result, 1 reference) of the result or reference branch this item is in, or
    // -1 outside one.
    int dataKind() const;

protected:
    // Whether client is connected to a server.
    static bool isConnected(const quorva::com::client::Client& client);
    // Parent of the item's message boxes: its tree.
    QWidget* boxParent() const;
    // Whether the server client is connected to takes images of this one's size; when not, a
    // "Warning" box with both sizes says that it has not been sent (the server drops such an image
    // without a word).
    bool serverTakes(const quorva::com::client::Client& client,
                     const quorva::image::Image& image) const;
    // "<img src="icon">&nbsp;&nbsp;", the start of the help text of an item with that icon.
    static QString helpPrefix(const QString& icon);
    // The message of a caught exception, for a box.
    static QString messageOf(const std::exception& error);
};

} // namespace tirsel::windows::project::treeitems
