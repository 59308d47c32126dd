#pragma once

#include "client/gui/ActionMenu.h"

namespace dolvane::menu {

// The Help menu: both help contents, the update check and the about box.
class Help : public quorva::gui::ActionMenu {
    Q_OBJECT

public:
    explicit Help(QWidget* parent);
};

} // namespace dolvane::menu
