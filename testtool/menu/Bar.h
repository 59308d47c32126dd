#pragma once

#include <QMenuBar>

namespace quorva::gui {
class ActionMenu;
}

namespace tirsel::menu {

class File;
class Help;
class View;

// The main window's menu bar: File, View (the docks' show actions) and Help (the help contents
// and the about box), their titles following the language.
class Bar : public QMenuBar {
    Q_OBJECT

public:
    explicit Bar(QWidget* parent = nullptr);

    File* fileMenu() const { return m_file; }
    View* viewMenu() const { return m_view; }
    Help* helpMenu() const { return m_help; }

private:
    void add(quorva::gui::ActionMenu* menu);

    File* m_file;
    View* m_view;
    Help* m_help;
};

} // namespace tirsel::menu
