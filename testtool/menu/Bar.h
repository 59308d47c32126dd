#pragma once

#include <QMenuBar>

namespace quorva::gui {
class FileMenu;
}

namespace tirsel::menu {

class View;
class Help;

// The main window's menu bar: File, View and Help.
class Bar : public QMenuBar {
    Q_OBJECT

public:
    explicit Bar(QWidget* parent = nullptr);

    quorva::gui::FileMenu* fileMenu() const { return m_file; }
    View* viewMenu() const { return m_view; }
    Help* helpMenu() const { return m_help; }

private:
    quorva::gui::FileMenu* m_file;
    View* m_view;
    Help* m_help;
};

} // namespace tirsel::menu
