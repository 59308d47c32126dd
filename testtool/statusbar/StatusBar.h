#pragma once

#include <QStatusBar>

namespace tirsel::project {
class Project;
}

namespace tirsel::statusbar {

class ConnectionStatus;
class ProjectStatus;
class ProgressBar;

// The main window's status bar: connection, project saved or not, and the progress of long
// operations, left to right.
class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusBar(project::Project& project, QWidget* parent = nullptr);

    ConnectionStatus* connectionStatus() const { return m_connection; }
    ProjectStatus* projectStatus() const { return m_project; }
    ProgressBar* progressBar() const { return m_progress; }

private:
    ConnectionStatus* m_connection;
    ProjectStatus* m_project;
    ProgressBar* m_progress;
};

} // namespace tirsel::statusbar
