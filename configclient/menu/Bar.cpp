/*
 * Creates the menus in the order they appear and ties each one's texts to the language change.
 */
#include "configclient/menu/Bar.h"

#include "configclient/menu/Edit.h"
#include "configclient/menu/Extras.h"
#include "configclient/menu/File.h"
#include "configclient/menu/Help.h"
#include "configclient/menu/View.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane::menu {

using quorva::gui::ActionMenu;

Bar::Bar(QWidget* parent) : QMenuBar(parent)
{
    add(new File(this));
    add(new Edit(this));
    add(new View(this));
    add(new Extras(this));
    add(new Help(this));
}

void Bar::add(ActionMenu* menu)
{
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, menu, &ActionMenu::translate);
    // addMenu takes no ownership; the menu's lifetime rests on the parent given to its
    // constructor.
    addMenu(menu);
}

} // namespace dolvane::menu
