#pragma once

#include <QMenuBar>

namespace quorva::gui {
class ActionMenu;
class FileMenu;
} // namespace quorva::gui

namespace tirsel::menu {

// The main window's menu bar: File, View (the docks' show actions) and Help (the help contents
// and the about box), their titles following the language.
class Bar : public QMenuBar {
    Q_OBJECT

public:
    explicit Bar(QWidget* parent = nullptr);

    quorva::gui::FileMenu* fileMenu() const { return m_file; }
    quorva::gui::ActionMenu* viewMenu() const { return m_view; }
    quorva::gui::ActionMenu* helpMenu() const { return m_help; }

private:
    void add(quorva::gui::ActionMenu* menu);

    quorva::gui::FileMenu* m_file;
    quorva::gui::ActionMenu* m_view;
    quorva::gui::ActionMenu* m_help;
};

} // namespace tirsel::menu
