#pragma once

#include "client/gui/FileMenu.h"

namespace dolvane::menu {

// The File menu over the program's project actions and its recent-files history.
class File : public quorva::gui::FileMenu {
    Q_OBJECT

public:
    explicit File(QWidget* parent);
};

} // namespace dolvane::menu
