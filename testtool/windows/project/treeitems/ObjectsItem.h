#pragma once

#include "testtool/windows/project/treeitems/ProjectItem.h"

namespace quorva::analysis {
class Frame;
}

namespace tirsel::windows::project::treeitems {

// The objects of a result or reference frame, one object item each; clicking it shows them all
// over the image.
class ObjectsItem : public ProjectItem {
    Q_OBJECT

public:
    static constexpr const char* Icon = ":/icons/color_swatch_1.png";

    ObjectsItem(QTreeWidgetItem* parent, const quorva::analysis::Frame& frame, int kind);

    int kind() const { return m_kind; }
    QVariant data(int column, int role) const override;

private:
    int m_kind;
};

} // namespace tirsel::windows::project::treeitems
