#pragma once

#include <QMenuBar>

namespace dolvane::menu {

// The main window's menu bar: File, Edit, View, Extras and Help.
class Bar : public QMenuBar {
    Q_OBJECT

public:
    explicit Bar(QWidget* parent);
};

} // namespace dolvane::menu
