#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::undo {

// The dock "UndoWindow" holding the undo history; the View action "Undo" shows and hides it.
class Window : public dolvane::windows::DockWindow {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);

public slots:
    void translate();
};

} // namespace dolvane::windows::undo
