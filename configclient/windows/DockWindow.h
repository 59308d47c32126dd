#pragma once

#include <QDockWidget>
#include <QString>

#include "platform/kelm_qt/translation/Manager.h"

class QAction;

namespace dolvane::windows {

// Base of the main window's docks: a QDockWidget with a fixed object name (under which the
// main window saves and restores its place) tied both ways to a checkable View action: the
// action's triggered(bool) shows (and raises) or hides the dock, and the action is checked
// while the dock is open, in front or tabbed behind another.
class DockWindow : public QDockWidget {
    Q_OBJECT

public:
    // A dock that sets its own title (see followLanguage).
    DockWindow(QWidget* parent, const QString& objectName, QAction* viewAction);
    // A dock titled with the title text, translated in the context "dolvane::windows::DockWindow"
    // and set again on every language change.
    DockWindow(QWidget* parent, const QString& objectName, const char* title, QAction* viewAction);

    QAction* viewAction() const { return m_viewAction; }

public slots:
    // Sets the translated title (docks built with a title text).
    void translate();

protected:
    // Connects the translation manager's languageChanged() to the derived class's translate
    // slot and runs it once; called from the derived constructor.
    template <typename Derived> void followLanguage(Derived* self, void (Derived::*translate)())
    {
        connect(&kelm::qt::translation::Manager::singleton(),
                &kelm::qt::translation::Manager::languageChanged, self, translate);
        (self->*translate)();
    }

private:
    const char* m_title = nullptr;
    QAction* m_viewAction;
};

} // namespace dolvane::windows
