#pragma once

#include "testtool/windows/project/treeitems/ProjectItem.h"

namespace tirsel::project {
class Project;
}

namespace tirsel::windows::project::treeitems {

// "Test Records": the parent of one record item per record, with the record count in column 1.
// Its menu analyses all records, moves all results into the reference data and removes all
// records, reference data or results.
class TestRecordRootItem : public ProjectItem {
    Q_OBJECT

public:
    static constexpr const char* Icon = ":/icons/photo_album.png";

    TestRecordRootItem(QTreeWidgetItem* parent, tirsel::project::Project& project);

    // Column 1 from the number of children: "No records", "1 record", "%1 records".
    void updateCountText();

    std::unique_ptr<QMenu> createContextMenu() override;

public slots:
    void removeAllRecords_Triggered();
    void removeAllReferenceData_Triggered();
    void removeAllResults_Triggered();
    void analyzeAllImages_Triggered();
    void useAllResultsAsReferences_Triggered();

private:
    tirsel::project::Project& m_project;
};

} // namespace tirsel::windows::project::treeitems
