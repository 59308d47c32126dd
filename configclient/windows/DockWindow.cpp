#include "configclient/windows/DockWindow.h"

#include <QAction>
#include <QCoreApplication>

namespace dolvane::windows {

DockWindow::DockWindow(QWidget* parent, const QString& objectName, QAction* viewAction)
    : QDockWidget(parent), m_viewAction(viewAction)
{
    setObjectName(objectName);
    // The check mark says whether the dock is open, also while it is tabbed behind another
    // (visibilityChanged would clear it then): the dock's own toggle action follows its show
    // and hide. Showing it from the action brings it to the front as well.
    connect(viewAction, &QAction::triggered, this, [this](bool on) {
        setVisible(on);
        if (on) {
            raise();
        }
    });
    connect(toggleViewAction(), &QAction::toggled, viewAction, &QAction::setChecked);
}

DockWindow::DockWindow(QWidget* parent, const QString& objectName, const char* title,
                       QAction* viewAction)
    : DockWindow(parent, objectName, viewAction)
{
    m_title = title;
    followLanguage(this, &DockWindow::translate);
}

void DockWindow::translate()
{
    if (m_title == nullptr) {
        return;
    }
    setWindowTitle(QCoreApplication::translate("dolvane::windows::DockWindow", m_title));
}

} // namespace dolvane::windows
