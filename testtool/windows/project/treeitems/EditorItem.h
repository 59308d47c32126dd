#pragma once

#include <QVariant>

#include "testtool/windows/project/treeitems/ProjectItem.h"

namespace tirsel::windows::project::treeitems {

// An item whose column 0 shows and edits a value the model owns (the item keeps a pointer to
// it). An edit that leaves the value as it was changes nothing, so it does not mark the project
// modified; any other column or role is stored by the tree item as usual.
template <typename T> class EditorItem : public ProjectItem {
public:
    EditorItem(QTreeWidgetItem* parent, T* bound, int type = EditorType)
        : ProjectItem(parent, type), m_bound(bound)
    {
        setFlags(flags() | Qt::ItemIsEditable);
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            return QVariant::fromValue(*m_bound);
        }
        return ProjectItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (column == 0 && role == Qt::EditRole) {
            const T entered = value.value<T>();
            if (entered != *m_bound) {
                *m_bound = entered;
                emitDataChanged();
            }
            return;
        }
        ProjectItem::setData(column, role, value);
    }

    // The value itself (for the editor of a masked item; never a display role).
    const T& boundValue() const { return *m_bound; }

private:
    T* m_bound;
};

} // namespace tirsel::windows::project::treeitems
