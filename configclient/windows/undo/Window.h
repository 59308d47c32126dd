#pragma once

#include "client/gui/ViewDock.h"
#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::undo {

class View;

// The dock "UndoWindow" holding the undo history; the View action "Undo" shows and hides it.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);
};

} // namespace dolvane::windows::undo
