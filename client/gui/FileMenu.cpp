/*
 * Builds the File menu by handing ActionMenu a fixed list of actions in display order, with null
 * entries between the groups.
 */
#include "client/gui/FileMenu.h"

#include "client/gui/ProjectActions.h"

namespace quorva::gui {

// recentFiles is dereferenced here, so it must not be null.
FileMenu::FileMenu(QWidget* parent, const ProjectActions& actions, QMenu* recentFiles)
    : ActionMenu(parent, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&File"),
                 {actions.newProjectAction, actions.openAction, actions.saveAction,
                  actions.saveAsAction, nullptr, recentFiles->menuAction(), nullptr,
                  actions.exitAction})
{
}

} // namespace quorva::gui
