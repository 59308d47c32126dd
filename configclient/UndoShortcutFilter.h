#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace dolvane {

// Lets the undo and redo shortcuts reach their actions wherever the keyboard focus is in the
// main window (its docks, floating ones too). Line edits, and the spin boxes built on them,
// claim Ctrl+Z for their own text undo, although every edit there is already a step of the
// project's undo stack. Installed on the application, it declines that claim for the widgets of
// the window; dialogs of their own keep their keys.
class UndoShortcutFilter : public QObject {
    Q_OBJECT

public:
    UndoShortcutFilter(QWidget* window, QAction* undoAction, QAction* redoAction);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inWindow(const QWidget* widget) const;

    QPointer<QWidget> m_window;
    QPointer<QAction> m_undo;
    QPointer<QAction> m_redo;
};

} // namespace dolvane
