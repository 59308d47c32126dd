/*
 * Provides what the project tree's items share: default behaviour for menus and keys, lookups
 * along the parent chain, and helpers for message boxes and help texts. An item finds its record
 * and data kind from its position in the tree, so both lookups depend on the type numbers that the
 * derived constructors pass in.
 */
#include "testtool/windows/project/treeitems/ProjectItem.h"

#include <QMenu>

#include "client/Client.h"
#include "client/gui/Exception.h"
#include "client/gui/Prompter.h"
#include "testtool/tasks/core/TestData.h"
#include "testtool/windows/project/treeitems/TestRecordItem.h"
#include "vision/image/Image.h"

namespace tirsel::windows::project::treeitems {

// Replaces Qt's default flags, which would also allow dragging, dropping and checking.
ProjectItem::ProjectItem(QTreeWidgetItem* parent, int type) : QTreeWidgetItem(parent, type)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

ProjectItem::~ProjectItem() = default;

std::unique_ptr<QMenu> ProjectItem::createContextMenu()
{
    return nullptr;
}

void ProjectItem::keyPressed(QKeyEvent*) {}

// The type number alone justifies the static_cast, so TestRecordType must be given to no class but
// TestRecordItem and those derived from it.
tirsel::tasks::core::TestRecord* ProjectItem::record() const
{
    for (const QTreeWidgetItem* item = this; item != nullptr; item = item->parent()) {
        if (item->type() == TestRecordType) {
            return static_cast<const TestRecordItem*>(item)->testRecord();
        }
    }
    return nullptr;
}

int ProjectItem::dataKind() const
{
    for (const QTreeWidgetItem* item = this; item != nullptr; item = item->parent()) {
        if (item->type() == TestResultType) {
            return tirsel::tasks::core::Result;
        }
        if (item->type() == TestReferenceType) {
            return tirsel::tasks::core::Reference;
        }
    }
    return -1;
}

bool ProjectItem::isConnected(const quorva::com::client::Client& client)
{
    return client.state() == quorva::com::client::Client::Connected;
}

QWidget* ProjectItem::boxParent() const
{
    return treeWidget();
}

// Both dimensions must match exactly; nothing is scaled. A 640x480 image is refused by a server
// taking 752x480. The sizes are read once into locals, so the box names the same numbers that were
// compared.
bool ProjectItem::serverTakes(const quorva::com::client::Client& client,
                              const quorva::image::Image& image) const
{
    const int serverWidth = client.imageWidth.load();
    const int serverHeight = client.imageHeight.load();
    if (image.width() == serverWidth && image.height() == serverHeight) {
        return true;
    }
    quorva::gui::prompter().warning(
        boxParent(), tr("Warning"),
        tr("The image has %1x%2 pixels, but Quorva Server takes images of %3x%4 pixels. The "
           "image has not been sent.")
            .arg(QString::number(image.width()), QString::number(image.height()),
                 QString::number(serverWidth), QString::number(serverHeight)));
    return false;
}

QString ProjectItem::helpPrefix(const QString& icon)
{
    return QStringLiteral("<img src=\"%1\">&nbsp;&nbsp;").arg(icon);
}

// Prefers the QString message of the GUI exception, which needs no decoding; the text of other
// exceptions is read in the local 8-bit encoding.
QString ProjectItem::messageOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const quorva::gui::Exception*>(&error)) {
        return own->message();
    }
    return QString::fromLocal8Bit(error.what());
}

} // namespace tirsel::windows::project::treeitems
