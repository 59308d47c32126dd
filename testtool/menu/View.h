#pragma once

#include <QMenu>

namespace tirsel::menu {

// The View menu: the dock windows' show actions.
class View : public QMenu {
    Q_OBJECT

public:
    explicit View(QWidget* parent = nullptr);

public slots:
    void translate();
};

} // namespace tirsel::menu
