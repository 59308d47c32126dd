/*
 * Hands ActionMenu the shared options action and a title still in source text.
 */
#include "configclient/menu/Extras.h"

#include "configclient/Actions.h"

namespace dolvane::menu {

Extras::Extras(QWidget* parent)
    : ActionMenu(parent, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&Extras"),
                 {Actions::singleton().optionsAction})
{
}

} // namespace dolvane::menu
