#pragma once

#include "client/gui/ActionMenu.h"

namespace dolvane::menu {

// The Edit menu: undo and redo.
class Edit : public quorva::gui::ActionMenu {
    Q_OBJECT

public:
    explicit Edit(QWidget* parent);
};

} // namespace dolvane::menu
