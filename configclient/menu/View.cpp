/*
 * Hands ActionMenu pointers to the shared show actions, the tool bar's first and the undo dock's
 * last. They are no copies, so a state set elsewhere holds here too.
 */
#include "configclient/menu/View.h"

#include "configclient/Actions.h"

namespace dolvane::menu {

View::View(QWidget* parent)
    : ActionMenu(parent, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&View"),
                 {Actions::singleton().showToolbarAction, Actions::singleton().showTasksAction,
                  Actions::singleton().showLogAction, Actions::singleton().showServerLogAction,
                  Actions::singleton().showRecorderAction, Actions::singleton().showSettingsAction,
                  Actions::singleton().showUndoAction})
{
}

} // namespace dolvane::menu
