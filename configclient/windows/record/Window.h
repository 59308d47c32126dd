#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::windows::record {

// The dock "RecordWindow" holding the recorder panel; the View action "Recorder" shows and hides
// it.
class Window : public dolvane::windows::DockWindow {
    Q_OBJECT

public:
    explicit Window(QWidget* parent);

public slots:
    void translate();
};

} // namespace dolvane::windows::record
