#pragma once

#include "configclient/windows/DockWindow.h"

namespace dolvane::tasks {

// The dock "TasksWindow" with the task tree panel; the "&Tasks" action shows and hides it.
class Window : public dolvane::windows::DockWindow {
    Q_OBJECT

public:
    Window(QWidget* parent, QWidget* content);

public slots:
    void translate();
    void loadSettings() {}
    void saveSettings() {}
};

} // namespace dolvane::tasks
