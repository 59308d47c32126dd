#include "testtool/windows/project/treeitems/PasswordItem.h"

namespace tirsel::windows::project::treeitems {

PasswordItem::PasswordItem(QTreeWidgetItem* parent, QString* password)
    : EditorItem<QString>(parent, password)
{
}

QVariant PasswordItem::data(int column, int role) const
{
    // The tool tip is the item's fixed help text; it never repeats the value.
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        return QString(boundValue().size(), QLatin1Char('*'));
    }
    return EditorItem<QString>::data(column, role);
}

} // namespace tirsel::windows::project::treeitems
