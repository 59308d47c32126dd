#pragma once

#include <QMenu>

namespace tirsel::menu {

// The File menu: project commands, the recent-files submenu and Exit.
class File : public QMenu {
    Q_OBJECT

public:
    explicit File(QWidget* parent = nullptr);

public slots:
    void translate();
};

} // namespace tirsel::menu
