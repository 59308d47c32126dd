/*
 * Builds the menus in display order and passes each to add, which ties its texts to language
 * changes and puts it in the bar.
 */
#include "testtool/menu/Bar.h"

#include "platform/kelm_qt/translation/Manager.h"
#include "testtool/menu/File.h"
#include "testtool/menu/Help.h"
#include "testtool/menu/View.h"

namespace tirsel::menu {

using quorva::gui::ActionMenu;

Bar::Bar(QWidget* parent)
    : QMenuBar(parent), m_file(new File(this)), m_view(new View(this)), m_help(new Help(this))
{
    add(m_file);
    add(m_view);
    add(m_help);
}

void Bar::add(ActionMenu* menu)
{
    // With the menu as receiver, the connection ends when the menu is destroyed.
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, menu, &ActionMenu::translate);
    addMenu(menu);
}

} // namespace tirsel::menu
