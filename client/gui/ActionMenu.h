#pragma once

#include <QMenu>
#include <initializer_list>

class QAction;

namespace quorva::gui {

// A menu of a program's shared actions under a fixed title. The title is translated in the
// context "quorva::gui::ActionMenu" (mark it with QT_TRANSLATE_NOOP there); the program connects
// its language change to translate().
class ActionMenu : public QMenu {
    Q_OBJECT

public:
    // entries: the actions in order, a null entry for a separator. A submenu enters as its
    // menuAction().
    ActionMenu(QWidget* parent, const char* title, std::initializer_list<QAction*> entries);

public slots:
    void translate();

private:
    const char* m_title;
};

} // namespace quorva::gui
