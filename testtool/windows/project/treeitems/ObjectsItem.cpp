/*
 * Builds the branch that lists a frame's objects, one child per object. The frame is read during
 * construction alone, so later changes to it do not alter the children.
 */
#include "testtool/windows/project/treeitems/ObjectsItem.h"

#include <QIcon>
#include <algorithm>

#include "testtool/windows/project/treeitems/ObjectItem.h"
#include "vision/analysis/Frame.h"

namespace tirsel::windows::project::treeitems {

ObjectsItem::ObjectsItem(QTreeWidgetItem* parent, const quorva::analysis::Frame& frame, int kind)
    : ProjectItem(parent, ObjectsType), m_kind(kind)
{
    setText(0, tr("Objects"));
    setIcon(0, QIcon(QString::fromLatin1(Icon)));
    // A frame read from a file or the wire holds at most MaxObjects objects.
    const int count = std::clamp<int>(frame.ObjectCount, 0, quorva::analysis::MaxObjects);
    // The clamp bounds the loop for odd counts: -3 creates no children, and a count above
    // MaxObjects creates MaxObjects. Each child belongs to this item through its parent argument.
    for (int index = 0; index < count; ++index) {
        new ObjectItem(this, index, kind);
    }
}

QVariant ObjectsItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::WhatsThisRole) {
        return tr("<b>Test record objects</b><br><br>This tree item represents the "
                  "<em>objects</em> of the test record detected and returned by Quorva Server.");
    }
    return ProjectItem::data(column, role);
}

} // namespace tirsel::windows::project::treeitems
