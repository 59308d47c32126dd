#pragma once

#include <QMenu>

namespace quorva::gui {

struct ProjectActions;

// The File menu of both programs: new, open, save and save as, the recent-files submenu and
// exit, each group apart. The program connects its language change to translate().
class FileMenu : public QMenu {
    Q_OBJECT

public:
    // recentFiles: the recent-files history's submenu, which outlives this menu.
    FileMenu(QWidget* parent, const ProjectActions& actions, QMenu* recentFiles);

public slots:
    void translate();
};

} // namespace quorva::gui
