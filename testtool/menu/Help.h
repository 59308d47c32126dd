#pragma once

#include "client/gui/ActionMenu.h"

namespace tirsel::menu {

// The Help menu: the help contents and the about box.
class Help : public quorva::gui::ActionMenu {
    Q_OBJECT

public:
    explicit Help(QWidget* parent);
};

} // namespace tirsel::menu
