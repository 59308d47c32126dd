#pragma once

#include <QMenu>

namespace tirsel::menu {

// The Help menu: the help contents and the about box.
class Help : public QMenu {
    Q_OBJECT

public:
    explicit Help(QWidget* parent = nullptr);

public slots:
    void translate();
};

} // namespace tirsel::menu
