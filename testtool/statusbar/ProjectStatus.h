#pragma once

#include <QLabel>

namespace tirsel::project {
class Project;
}

namespace tirsel::statusbar {

// An icon with a tool tip telling whether the project has been saved since its last change.
class ProjectStatus : public QLabel {
    Q_OBJECT

public:
    explicit ProjectStatus(const project::Project& project, QWidget* parent = nullptr);

public slots:
    // Icon and tool tip from the project's modified flag.
    void update();

private:
    const project::Project& m_project;
};

} // namespace tirsel::statusbar
