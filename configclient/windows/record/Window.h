#pragma once

#include "client/gui/ViewDock.h"
#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::record {

class View;

// The dock "RecordWindow" holding the recorder panel; the View action "Recorder" shows and hides
// it.
class Window : public quorva::gui::ViewDock<DockWindow, View> {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);
};

} // namespace dolvane::windows::record
