#include "configclient/menu/Bar.h"

#include "client/gui/FileMenu.h"
#include "configclient/Actions.h"
#include "configclient/menu/Edit.h"
#include "configclient/menu/Extras.h"
#include "configclient/menu/Help.h"
#include "configclient/menu/View.h"
#include "platform/kelm_qt/FileHistory.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::menu {

Bar::Bar(QWidget* parent) : QMenuBar(parent)
{
    auto* file = new quorva::gui::FileMenu(this, dolvane::Actions::singleton(),
                                           kelm::qt::FileHistory::singleton().menu());
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, file,
            &quorva::gui::FileMenu::translate);
    addMenu(file);
    addMenu(new Edit(this));
    addMenu(new View(this));
    addMenu(new Extras(this));
    addMenu(new Help(this));
}

} // namespace dolvane::menu
