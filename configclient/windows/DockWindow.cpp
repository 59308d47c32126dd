#include "configclient/windows/DockWindow.h"

#include <QAction>
#include <QCoreApplication>

namespace dolvane::windows {

DockWindow::DockWindow(QWidget* parent, const QString& objectName, QAction* viewAction)
    : QDockWidget(parent), m_viewAction(viewAction)
{
    setObjectName(objectName);
    // A dock tabbed behind another counts as hidden (its action unchecked); showing it from the
    // action brings it to the front as well.
    connect(viewAction, &QAction::triggered, this, [this](bool on) {
        setVisible(on);
        if (on) {
            raise();
        }
    });
    connect(this, &QDockWidget::visibilityChanged, viewAction, &QAction::setChecked);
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
