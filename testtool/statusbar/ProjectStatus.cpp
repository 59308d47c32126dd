/*
 * Mirrors the project's modified flag as an icon and a tool tip, re-read whenever the project
 * signals a change of it. The slot's name hides QWidget::update(), so calling update() on this
 * class does not mean a plain repaint.
 */
#include "testtool/statusbar/ProjectStatus.h"

#include <QPixmap>

#include "testtool/project/Project.h"

namespace tirsel::statusbar {

ProjectStatus::ProjectStatus(const project::Project& project, QWidget* parent)
    : QLabel(parent), m_project(project)
{
    setMargin(2);
    connect(&project, &project::Project::modifiedStatusChanged, this, &ProjectStatus::update);
    // The signal tells of later changes only; this call shows the state at creation.
    update();
}

void ProjectStatus::update()
{
    if (m_project.isModified()) {
        setPixmap(QPixmap(QStringLiteral(":/icons/application_edit.png")));
        setToolTip(tr("The project has been modified since the last saving."));
    } else {
        setPixmap(QPixmap(QStringLiteral(":/icons/application_saved.png")));
        setToolTip(tr("The project is saved."));
    }
}

} // namespace tirsel::statusbar
