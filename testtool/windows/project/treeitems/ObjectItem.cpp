/*
 * Represents one detected object as a tree leaf. It stores just the object's index and kind, not
 * the object, and uses the index unchanged in label and help: index 0 reads "Object 0".
 */
#include "testtool/windows/project/treeitems/ObjectItem.h"

namespace tirsel::windows::project::treeitems {

ObjectItem::ObjectItem(QTreeWidgetItem* parent, int objectIndex, int kind)
    : ProjectItem(parent, ObjectType), m_index(objectIndex), m_kind(kind)
{
    setText(0, tr("Object %1").arg(objectIndex));
}

QVariant ObjectItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::WhatsThisRole) {
        return tr("<b>Test record object</b><br><br>This tree item represents Object %1 of the "
                  "test record detected and returned by Quorva Server.")
            .arg(m_index);
    }
    return ProjectItem::data(column, role);
}

} // namespace tirsel::windows::project::treeitems
