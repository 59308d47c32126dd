#pragma once

#include <QMenu>

namespace dolvane::menu {

// The Extras menu: the options dialog.
class Extras : public QMenu {
    Q_OBJECT

public:
    explicit Extras(QWidget* parent = nullptr);

public slots:
    void translate();
};

} // namespace dolvane::menu
