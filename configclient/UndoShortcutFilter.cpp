/*
 * Steps in at ShortcutOverride, the event Qt sends to the focused widget before it looks a key up
 * among the shortcuts. A key that belongs to an enabled undo or redo action and goes to a widget
 * of the main window is stopped here; everything else passes on untouched.
 */
#include "configclient/UndoShortcutFilter.h"

#include <QAction>
#include <QDockWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace dolvane {

namespace {

bool isShortcutOf(const QAction* action, const QKeySequence& pressed)
{
    // With the action disabled or already destroyed, the widget keeps the key for itself.
    if (action == nullptr || !action->isEnabled()) {
        return false;
    }
    for (const QKeySequence& shortcut : action->shortcuts()) {
        // A two-key shortcut gives only a partial match for its first key and does not count.
        if (shortcut.matches(pressed) == QKeySequence::ExactMatch) {
            return true;
        }
    }
    return false;
}

} // namespace

UndoShortcutFilter::UndoShortcutFilter(QWidget* window, QAction* undoAction, QAction* redoAction)
    : QObject(window), m_window(window), m_undo(undoAction), m_redo(redoAction)
{
}

// For a line edit in a floating dock, window() yields the dock; its parent leads to the main
// window and the loop ends. A dialog is no dock, so the loop stops there and the answer is false.
bool UndoShortcutFilter::inWindow(const QWidget* widget) const
{
    const QWidget* top = widget->window();
    // A floating dock is a window of its own, still part of the main window.
    while (top != nullptr && top != m_window && qobject_cast<const QDockWidget*>(top) != nullptr &&
           top->parentWidget() != nullptr) {
        top = top->parentWidget()->window();
    }
    return top != nullptr && top == m_window;
}

bool UndoShortcutFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The event type and the widget check also make the two static casts below valid.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() ||
        m_window.isNull()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    if (!isShortcutOf(m_undo, pressed) && !isShortcutOf(m_redo, pressed)) {
        return false;
    }
    if (!inWindow(static_cast<QWidget*>(watched))) {
        return false;
    }
    // Not overridden: the shortcut map hands the key to the action.
    event->ignore();
    // True keeps the event from the widget, which could otherwise accept it and so claim the key.
    return true;
}

} // namespace dolvane
