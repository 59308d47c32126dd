#pragma once

#include <QWidget>

namespace tirsel::project {
class Project;
}

namespace tirsel::windows::project {

class ProjectTreeWidget;

// The content of the project dock: the project tree, without margins.
class View : public QWidget {
    Q_OBJECT

public:
    explicit View(tirsel::project::Project& project, QWidget* parent = nullptr);

    ProjectTreeWidget* tree() const { return m_tree; }

private:
    ProjectTreeWidget* m_tree;
};

} // namespace tirsel::windows::project
