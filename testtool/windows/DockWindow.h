#pragma once

#include <QDockWidget>
#include <QString>

class QAction;

namespace tirsel::windows {

// A dock of the main window: a QDockWidget with a fixed object name (under which the window
// saves and restores its place) tied both ways to a checkable View action: the action's
// triggered(bool) shows or hides the dock, the dock's visibilityChanged(bool) sets the action's
// check mark. Its title is the translated title text, set again on every language change.
// The project tree, log and server log windows derive from it and set their view as widget.
class DockWindow : public QDockWidget {
    Q_OBJECT

public:
    // title: the untranslated title, translated in the context "tirsel::windows::DockWindow".
    DockWindow(QWidget* parent, const QString& objectName, const char* title, QAction* viewAction);

    QAction* viewAction() const { return m_viewAction; }

public slots:
    void translate();

private:
    const char* m_title;
    QAction* m_viewAction;
};

} // namespace tirsel::windows
