#pragma once

#include <QMenuBar>

namespace quorva::gui {
class ActionMenu;
}

namespace dolvane::menu {

// The main window's menu bar: File, Edit, View, Extras and Help, their titles following the
// language.
class Bar : public QMenuBar {
    Q_OBJECT

public:
    explicit Bar(QWidget* parent);

private:
    void add(quorva::gui::ActionMenu* menu);
};

} // namespace dolvane::menu
