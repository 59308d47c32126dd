/*
 * Passes the shared actions and the file history's own menu to FileMenu's constructor.
 */
#include "testtool/menu/File.h"

#include "platform/kelm_qt/FileHistory2.h"
#include "testtool/Actions.h"

namespace tirsel::menu {

File::File(QWidget* parent)
    : FileMenu(parent, Actions::singleton(), kelm::qt::FileHistory2::singleton().menu())
{
}

} // namespace tirsel::menu
