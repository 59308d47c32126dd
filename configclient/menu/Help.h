#pragma once

#include <QMenu>

namespace dolvane::menu {

// The Help menu: the help contents, the update check and the about box.
class Help : public QMenu {
    Q_OBJECT

public:
    explicit Help(QWidget* parent = nullptr);

public slots:
    void translate();
};

} // namespace dolvane::menu
