#pragma once

#include <QMenu>

namespace dolvane::menu {

// The View menu: the check marks that show and hide the tool bar and the docks.
class View : public QMenu {
    Q_OBJECT

public:
    explicit View(QWidget* parent = nullptr);

public slots:
    void translate();
};

} // namespace dolvane::menu
