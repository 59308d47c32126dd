#pragma once

#include <QMenu>

namespace dolvane::menu {

// The File menu: project actions, the recent-files submenu and Exit.
class File : public QMenu {
    Q_OBJECT

public:
    explicit File(QWidget* parent = nullptr);

public slots:
    void translate();
};

} // namespace dolvane::menu
