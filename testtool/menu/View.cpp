/*
 * Hands ActionMenu the three shared dock actions and a title that QT_TRANSLATE_NOOP marks for
 * translation but leaves untranslated.
 */
#include "testtool/menu/View.h"

#include "testtool/Actions.h"

namespace tirsel::menu {

View::View(QWidget* parent)
    : ActionMenu(parent, QT_TRANSLATE_NOOP("quorva::gui::ActionMenu", "&View"),
                 {Actions::singleton().showProjectAction, Actions::singleton().showLogAction,
                  Actions::singleton().showServerLogsAction})
{
}

} // namespace tirsel::menu
