/*
 * Creates the shared menu actions and gives them icons, checkable state and texts. The constructor
 * sets what does not depend on the language, connects translate to the translation manager's
 * languageChanged signal and then calls it once itself, because that signal reports only later
 * changes. From then on each language change runs translate again over the same objects.
 */
#include "configclient/Actions.h"

#include <QIcon>
#include <QKeySequence>

#include "platform/kelm_qt/translation/Manager.h"

namespace dolvane {

// QObject is the first base, so it is already constructed when ProjectActions and the new actions
// receive this as their parent; the actions made here are deleted with it.
Actions::Actions()
    : ProjectActions(this), undoAction(new QAction(this)), redoAction(new QAction(this)),
      showToolbarAction(new QAction(this)), showHelpContentsAction(new QAction(this)),
      showGermanHelpContentsAction(new QAction(this)), showAboutDialogAction(new QAction(this)),
      showTasksAction(new QAction(this)), showSettingsAction(new QAction(this)),
      showLogAction(new QAction(this)), showServerLogAction(new QAction(this)),
      showRecorderAction(new QAction(this)), showUndoAction(new QAction(this)),
      updateAction(new QAction(this)), optionsAction(new QAction(this))
{
    newProjectAction->setIcon(QIcon(QStringLiteral(":/images/icons/newproject16.png")));
    openAction->setIcon(QIcon(QStringLiteral(":/images/icons/folder.png")));
    saveAction->setIcon(QIcon(QStringLiteral(":/images/icons/disk.png")));
    undoAction->setIcon(QIcon(QStringLiteral(":/images/icons/undo16.png")));
    redoAction->setIcon(QIcon(QStringLiteral(":/images/icons/redo16.png")));
    showHelpContentsAction->setIcon(QIcon(QStringLiteral(":/images/icons/help16.png")));
    showGermanHelpContentsAction->setIcon(QIcon(QStringLiteral(":/images/icons/help16.png")));
    showAboutDialogAction->setIcon(QIcon(QStringLiteral(":/images/icons/exclamation.png")));
    updateAction->setIcon(QIcon(QStringLiteral(":/images/icons/world.png")));
    optionsAction->setIcon(QIcon(QStringLiteral(":/images/icons/cog.png")));
    // Hidden from the start; translate sets its text but leaves its visibility alone.
    updateAction->setVisible(false);

    // Checkable, so that each can show whether its bar or window is on; the other actions created
    // here are plain commands.
    for (QAction* view : {showToolbarAction, showTasksAction, showSettingsAction, showLogAction,
                          showServerLogAction, showRecorderAction, showUndoAction}) {
        view->setCheckable(true);
    }

    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &Actions::translate);
    translate();
}

Actions::~Actions() = default;

void Actions::translate()
{
    newProjectAction->setText(tr("&New"));
    newProjectAction->setToolTip(tr("Create a new project"));
    // A standard key lets Qt choose the platform's own binding, whereas the shortcuts passed
    // through tr below can differ by language.
    newProjectAction->setShortcut(QKeySequence::New);
    openAction->setText(tr("&Open..."));
    openAction->setToolTip(tr("Load a project from file"));
    openAction->setShortcut(QKeySequence::Open);
    saveAction->setText(tr("&Save"));
    saveAction->setToolTip(tr("Save the current project to file"));
    saveAction->setShortcut(QKeySequence::Save);
    saveAsAction->setText(tr("Save &As..."));
    saveAsAction->setToolTip(tr("Save the current project to another location"));
    exitAction->setText(tr("E&xit"));
    exitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    // MainWindow adds the command's name when the undo stack's text changes, so after a language
    // change the name is missing until the next such change.
    undoAction->setText(tr("Undo"));
    undoAction->setShortcut(QKeySequence(tr("Ctrl+Z")));
    redoAction->setText(tr("Redo"));
    redoAction->setShortcut(QKeySequence(tr("Ctrl+Y")));
    showToolbarAction->setText(tr("Toolbar"));
    showHelpContentsAction->setText(tr("Contents (English)"));
    showGermanHelpContentsAction->setText(tr("Contents (German)"));
    showAboutDialogAction->setText(tr("About"));
    showTasksAction->setText(tr("&Tasks"));
    showSettingsAction->setText(tr("&Settings"));
    showLogAction->setText(tr("&Log"));
    showServerLogAction->setText(tr("Se&rver Log"));
    showRecorderAction->setText(tr("&Recorder"));
    showUndoAction->setText(tr("&Undo"));
    updateAction->setText(tr("Check for updates"));
    optionsAction->setText(tr("Options"));
}

} // namespace dolvane
