#pragma once

#include "testtool/windows/project/treeitems/ProjectItem.h"

namespace tirsel::project {
class Project;
}

namespace tirsel::windows::project::treeitems {

// A record's result: its matchings and, when the frame holds objects, its objects. Its menu
// moves the result into the reference data or removes it; Delete removes it too.
class TestResultItem : public ProjectItem {
    Q_OBJECT

public:
    static constexpr const char* Icon = ":/icons/clipboard_text.png";

    TestResultItem(QTreeWidgetItem* parent, tirsel::project::Project& project,
                   tirsel::tasks::core::TestRecord* record);

    QVariant data(int column, int role) const override;
    std::unique_ptr<QMenu> createContextMenu() override;
    void keyPressed(QKeyEvent* event) override;

    // The matchings item and, when the frame of that kind holds objects, the objects item.
    static void addDataChildren(QTreeWidgetItem* parent,
                                const tirsel::tasks::core::TestRecord& record, int kind);

public slots:
    void useResultAsReference();
    void removeResult();

private:
    tirsel::project::Project& m_project;
};

} // namespace tirsel::windows::project::treeitems
