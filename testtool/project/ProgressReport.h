#pragma once

#include <QString>

namespace tirsel::project {

class Project;

// The status bar's progress display during a load or a save: shown when the report is made and
// hidden again on every way out, also when the operation throws. The messages go out through
// the project's sendData.
class ProgressReport {
public:
    explicit ProgressReport(Project& project);
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // The bar at percent (0..100) and the text beside it.
    void step(int percent, const QString& text);
    // The bar moved on by percent (a share of the whole), and the text beside it.
    void advance(double percent, const QString& text);
    void text(const QString& text);
    // Hides the display now instead of at the end of the report's scope.
    void finish();

private:
    Project& m_project;
    bool m_done = false;
};

} // namespace tirsel::project
