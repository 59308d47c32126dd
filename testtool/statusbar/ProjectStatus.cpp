#include "testtool/statusbar/ProjectStatus.h"

#include <QPixmap>

#include "testtool/project/Project.h"

namespace tirsel::statusbar {

ProjectStatus::ProjectStatus(QWidget* parent) : QLabel(parent)
{
    setMargin(2);
    connect(&project::Project::singleton(), &project::Project::modifiedStatusChanged, this,
            &ProjectStatus::update);
    update();
}

void ProjectStatus::update()
{
    if (project::Project::singleton().isModified()) {
        setPixmap(QPixmap(QStringLiteral(":/icons/application_edit.png")));
        setToolTip(tr("The project has been modified since the last saving."));
    } else {
        setPixmap(QPixmap(QStringLiteral(":/icons/application_saved.png")));
        setToolTip(tr("The project is saved."));
    }
}

} // namespace tirsel::statusbar
