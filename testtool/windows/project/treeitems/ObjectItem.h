#pragma once

#include "testtool/windows/project/treeitems/ProjectItem.h"

namespace tirsel::windows::project::treeitems {

// One object of a result or reference frame ("Object %1", indices from 0); clicking it shows
// the objects with this one highlighted.
class ObjectItem : public ProjectItem {
    Q_OBJECT

public:
    ObjectItem(QTreeWidgetItem* parent, int objectIndex, int kind);

    int objectIndex() const { return m_index; }
    int kind() const { return m_kind; }
    QVariant data(int column, int role) const override;

private:
    int m_index;
    int m_kind;
};

} // namespace tirsel::windows::project::treeitems
