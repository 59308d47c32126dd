#pragma once

#include "testtool/windows/project/treeitems/ProjectItem.h"

namespace tirsel::project {
class Project;
}

namespace tirsel::windows::project::treeitems {

// A record's reference data: its matchings and, when the frame holds objects, its objects. Its
// menu and the Delete key remove it.
class TestReferenceItem : public ProjectItem {
    Q_OBJECT

public:
    static constexpr const char* Icon = ":/icons/award_star_gold.png";

    TestReferenceItem(QTreeWidgetItem* parent, tirsel::project::Project& project,
                      tirsel::tasks::core::TestRecord* record);

    QVariant data(int column, int role) const override;
    std::unique_ptr<QMenu> createContextMenu() override;
    void keyPressed(QKeyEvent* event) override;

public slots:
    void removeReference();

private:
    tirsel::project::Project& m_project;
};

} // namespace tirsel::windows::project::treeitems
