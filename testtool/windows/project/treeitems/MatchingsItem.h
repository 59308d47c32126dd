#pragma once

#include "testtool/windows/project/treeitems/ProjectItem.h"

namespace tirsel::windows::project::treeitems {

// The matchings of a result or reference; clicking it shows them.
class MatchingsItem : public ProjectItem {
    Q_OBJECT

public:
    static constexpr const char* Icon = ":/icons/report.png";

    MatchingsItem(QTreeWidgetItem* parent, int kind);

    int kind() const { return m_kind; }
    QVariant data(int column, int role) const override;

private:
    int m_kind;
};

} // namespace tirsel::windows::project::treeitems
