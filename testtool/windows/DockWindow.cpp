/*
 * Ties a dock's visibility to its menu action and keeps its title in the current language.
 */
#include "testtool/windows/DockWindow.h"

#include <QAction>
#include <QCoreApplication>

#include "platform/kelm_qt/translation/Manager.h"

namespace tirsel::windows {

DockWindow::DockWindow(QWidget* parent, const QString& objectName, const char* title,
                       QAction* viewAction)
    : QDockWidget(parent), m_title(title), m_viewAction(viewAction)
{
    setObjectName(objectName);
    // Uses triggered and not toggled: setChecked() does not emit triggered, so a check mark set by
    // the dock's own visibility change does not show or hide the dock in turn.
    connect(viewAction, &QAction::triggered, this, &QDockWidget::setVisible);
    connect(this, &QDockWidget::visibilityChanged, viewAction, &QAction::setChecked);
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &DockWindow::translate);
    translate();
}

void DockWindow::translate()
{
    // The pointer is read again on each language change, so the title's characters have to outlive
    // the dock.
    setWindowTitle(QCoreApplication::translate("tirsel::windows::DockWindow", m_title));
}

} // namespace tirsel::windows
