/*
 * Hands ActionMenu an untranslated title and two shared actions with a null entry between them.
 */
#include "testtool/menu/Help.h"

#include "testtool/Actions.h"

namespace tirsel::menu {

Help::Help(QWidget* parent)
    : ActionMenu(
          parent, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&Help"),
          {Actions::singleton().helpContentsAction, nullptr, Actions::singleton().aboutAction})
{
}

} // namespace tirsel::menu
