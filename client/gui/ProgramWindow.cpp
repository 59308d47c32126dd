/*
 * Holds the behaviour shared by the main windows, leaving new, open and save to the derived class.
 * Menu actions and the save question reach the same virtual save slot, so both take one path.
 * Title, tray tip and about box all build on the program name and versionText(), while layout
 * passes through the stored gui settings.
 */
#include "client/gui/ProgramWindow.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "client/gui/CommonSettingsKeys.h"
#include "client/gui/ProjectActions.h"
#include "client/gui/Prompter.h"
#include "platform/htmlhelp/HtmlHelp.h"
#include "vision/Version.h"

namespace quorva::gui {

namespace {
using Gui = CommonSettingsKeys::Gui;
} // namespace

// The actions must already exist here. Connecting to the pure virtual slots is fine during
// construction, because the override is looked up when the signal fires. A signal connection drops
// the bool the slots return.
ProgramWindow::ProgramWindow(const QString& program, const ProjectActions& actions)
    : m_program(program)
{
    connect(actions.newProjectAction, &QAction::triggered, this,
            &ProgramWindow::on_newProjectAction_triggered);
    connect(actions.openAction, &QAction::triggered, this, &ProgramWindow::on_openAction_triggered);
    connect(actions.saveAction, &QAction::triggered, this, &ProgramWindow::on_saveAction_triggered);
    connect(actions.saveAsAction, &QAction::triggered, this,
            &ProgramWindow::on_saveAsAction_triggered);
    connect(actions.exitAction, &QAction::triggered, this, &ProgramWindow::on_exitAction_triggered);
}

void ProgramWindow::on_exitAction_triggered()
{
    close();
}

QString ProgramWindow::versionText()
{
    return QString::fromStdString(quorva::Version::singleton().text());
}

QString ProgramWindow::titleFor(const QString& shownName) const
{
    // One arg() call fills all three places in a single pass, so a file named "a%1.x" keeps its
    // "%1". Qt shows "[*]" as the modified mark or hides it.
    return QStringLiteral("%1 %2 - %3 [*]").arg(m_program, versionText(), shownName);
}

void ProgramWindow::showProjectTitle(const QFileInfo& file, const QString& projectName,
                                     bool modified)
{
    const QString fileName = file.fileName();
    setWindowTitle(titleFor(fileName.isEmpty() ? projectName : fileName));
    // Comes after the title, since Qt looks for the "[*]" placeholder there.
    setWindowModified(modified);
}

void ProgramWindow::saveGuiSettings()
{
    Gui::geometry.setValue(saveGeometry());
    // The 0 must equal the version given to restoreState, which otherwise refuses the data.
    Gui::state.setValue(saveState(0));
}

bool ProgramWindow::restoreGuiSettings()
{
    const bool geometry = Gui::geometry.isStored();
    if (geometry) {
        restoreGeometry(Gui::geometry.value());
    }
    if (Gui::state.isStored()) {
        // Qt matches docks and tool bars by object name, so they must exist and be named before
        // this runs.
        restoreState(Gui::state.value(), 0);
    }
    return geometry;
}

void ProgramWindow::createTrayIcon(const QString& iconFile, std::initializer_list<QAction*> entries,
                                   QAction* exitAction)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    // setContextMenu does not take ownership, so the window is the menu's parent and deletes it.
    auto* menu = new QMenu(this);
    for (QAction* entry : entries) {
        menu->addAction(entry);
    }
    menu->addSeparator();
    menu->addAction(exitAction);
    m_trayIcon = new QSystemTrayIcon(QIcon(iconFile), this);
    m_trayIcon->setContextMenu(menu);
    m_trayIcon->setToolTip(QStringLiteral("%1 %2").arg(m_program, versionText()));
    m_trayIcon->show();
}

void ProgramWindow::showAbout(const QString& title)
{
    const QString credits =
        tr("Icons from the Adwaita icon theme by the GNOME Project, licensed under CC-BY-SA 3.0 "
           "or LGPL 3.");
    prompter().about(this, title,
                     QStringLiteral("%1 %2<br /><br />%3").arg(m_program, versionText(), credits));
}

void ProgramWindow::showHelpFile(const QString& fileName)
{
    // Plain joining: "/opt/help" and "/index.html" give "/opt/help/index.html".
    const QString file = CommonSettingsKeys::helpDir.value() + fileName;
    const htmlhelp::HtmlHelp::Result result = htmlhelp::HtmlHelp::displayTopics(file, this);
    if (!result.ok()) {
        prompter().warning(this, tr("Help"), result.error);
    }
}

bool ProgramWindow::askToSaveProject(bool modified)
{
    if (!modified) {
        return true;
    }
    const QMessageBox::StandardButton answer = prompter().question(
        this, tr("Save project?"),
        tr("The current project contains modifications. Would you like to save the changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
        QMessageBox::Warning);
    if (answer == QMessageBox::Save) {
        // A failed or cancelled save yields false, the same answer as Cancel, so the caller keeps
        // the project.
        return on_saveAction_triggered();
    }
    return answer == QMessageBox::Discard;
}

} // namespace quorva::gui
