#include "client/gui/FileMenu.h"

#include "client/gui/ProjectActions.h"

namespace quorva::gui {

FileMenu::FileMenu(QWidget* parent, const ProjectActions& actions, QMenu* recentFiles)
    : QMenu(parent)
{
    addAction(actions.newProjectAction);
    addAction(actions.openAction);
    addAction(actions.saveAction);
    addAction(actions.saveAsAction);
    addSeparator();
    addMenu(recentFiles);
    addSeparator();
    addAction(actions.exitAction);
    translate();
}

void FileMenu::translate()
{
    setTitle(tr("&File"));
}

} // namespace quorva::gui
