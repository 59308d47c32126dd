/*
 * Hands ActionMenu the shared undo and redo actions and a title marked for translation.
 */
#include "configclient/menu/Edit.h"

#include "configclient/Actions.h"

namespace dolvane::menu {

Edit::Edit(QWidget* parent)
    : ActionMenu(parent, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&Edit"),
                 {Actions::singleton().undoAction, Actions::singleton().redoAction})
{
}

} // namespace dolvane::menu
