#pragma once

#include "client/gui/ActionMenu.h"

namespace tirsel::menu {

// The View menu: the docks' show actions.
class View : public quorva::gui::ActionMenu {
    Q_OBJECT

public:
    explicit View(QWidget* parent);
};

} // namespace tirsel::menu
