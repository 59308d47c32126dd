#include "testtool/windows/project/treeitems/ProjectItem.h"

#include <QMenu>

#include "client/gui/Exception.h"
#include "testtool/project/Project.h"
#include "testtool/windows/project/treeitems/TestRecordItem.h"

namespace tirsel::windows::project::treeitems {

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

bool ProjectItem::isConnected()
{
    return tirsel::project::Project::singleton().client.state() ==
           quorva::com::client::Client::Connected;
}

QWidget* ProjectItem::boxParent() const
{
    return treeWidget();
}

QString ProjectItem::helpPrefix(const QString& icon)
{
    return QStringLiteral("<img src=\"%1\">&nbsp;&nbsp;").arg(icon);
}

QString ProjectItem::messageOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const quorva::gui::Exception*>(&error)) {
        return own->message();
    }
    return QString::fromLocal8Bit(error.what());
}

} // namespace tirsel::windows::project::treeitems
