#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::undo {

class View;

// The dock "UndoWindow" holding the undo history; the View action "Undo" shows and hides it.
class Window : public dolvane::windows::DockWindow {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);

    View* view() const { return m_view; }

public slots:
    void translate();

private:
    View* m_view;
};

} // namespace dolvane::windows::undo
