/*
 * Joins the shared actions and the file history's own menu in one FileMenu.
 */
#include "configclient/menu/File.h"

#include "configclient/Actions.h"
#include "platform/kelm_qt/FileHistory.h"

namespace dolvane::menu {

File::File(QWidget* parent)
    : FileMenu(parent, Actions::singleton(), kelm::qt::FileHistory::singleton().menu())
{
}

} // namespace dolvane::menu
