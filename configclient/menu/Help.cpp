/*
 * Hands ActionMenu the shared help, update and about actions; a null entry stands between the help
 * contents and the last two.
 */
#include "configclient/menu/Help.h"

#include "configclient/Actions.h"

namespace dolvane::menu {

Help::Help(QWidget* parent)
    : ActionMenu(parent, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&Help"),
                 {Actions::singleton().showHelpContentsAction,
                  Actions::singleton().showGermanHelpContentsAction, nullptr,
                  Actions::singleton().updateAction, Actions::singleton().showAboutDialogAction})
{
}

} // namespace dolvane::menu
