#pragma once

#include "client/gui/ActionMenu.h"

namespace dolvane::menu {

// The View menu: the tool bar's and the docks' show actions.
class View : public quorva::gui::ActionMenu {
    Q_OBJECT

public:
    explicit View(QWidget* parent);
};

} // namespace dolvane::menu
