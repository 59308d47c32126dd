#pragma once

#include "testtool/windows/project/treeitems/ProjectItem.h"

namespace tirsel::project {
class Project;
}

namespace tirsel::windows::project::treeitems {

// One test record: its name, "Image missing" when it has no image, and below it the image
// item, the reference item and the result item where the record has them. Its menu analyses
// the record's image and removes the record; so does the Delete key.
class TestRecordItem : public ProjectItem {
    Q_OBJECT

public:
    static constexpr const char* Icon = ":/icons/tag.png";
    static constexpr const char* WarningIcon = ":/icons/tag_warning.png";

    TestRecordItem(QTreeWidgetItem* parent, tirsel::project::Project& project,
                   tirsel::tasks::core::TestRecord* record);

    tirsel::tasks::core::TestRecord* testRecord() const { return m_record; }

    QVariant data(int column, int role) const override;
    std::unique_ptr<QMenu> createContextMenu() override;
    void keyPressed(QKeyEvent* event) override;

public slots:
    void removeRecord();
    void analyzeImage_Triggered();

private:
    tirsel::project::Project& m_project;
    tirsel::tasks::core::TestRecord* m_record;
};

} // namespace tirsel::windows::project::treeitems
