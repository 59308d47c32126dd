#pragma once

#include <QMenu>

namespace dolvane::menu {

// The Edit menu: undo and redo.
class Edit : public QMenu {
    Q_OBJECT

public:
    explicit Edit(QWidget* parent = nullptr);

public slots:
    void translate();
};

} // namespace dolvane::menu
