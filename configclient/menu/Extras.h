#pragma once

#include "client/gui/ActionMenu.h"

namespace dolvane::menu {

// The Extras menu: the options dialog.
class Extras : public quorva::gui::ActionMenu {
    Q_OBJECT

public:
    explicit Extras(QWidget* parent);
};

} // namespace dolvane::menu
