#include "configclient/menu/Bar.h"

#include "configclient/menu/Edit.h"
#include "configclient/menu/Extras.h"
#include "configclient/menu/File.h"
#include "configclient/menu/Help.h"
#include "configclient/menu/View.h"

namespace dolvane::menu {

Bar::Bar(QWidget* parent) : QMenuBar(parent)
{
    addMenu(new File(this));
    addMenu(new Edit(this));
    addMenu(new View(this));
    addMenu(new Extras(this));
    addMenu(new Help(this));
}

} // namespace dolvane::menu
