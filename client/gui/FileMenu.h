#pragma once

#include "client/gui/ActionMenu.h"

namespace quorva::gui {

struct ProjectActions;

// The File menu of both programs: new, open, save and save as, the recent-files submenu and
// exit, each group apart.
class FileMenu : public ActionMenu {
    Q_OBJECT

public:
    // recentFiles: the recent-files history's submenu, which outlives this menu.
    FileMenu(QWidget* parent, const ProjectActions& actions, QMenu* recentFiles);
};

} // namespace quorva::gui
