/*
 * Builds the test tool's shared actions and keeps their looks current. Icons and checkability are
 * set once in the constructor, while translate() rewrites texts, tool tips, shortcuts and help
 * there and again after each language change. The followed client ties the rest together:
 * followConnection() sets it, translate() reads its state to pick the connect action's wording,
 * and customEvent() reads it to set that action's check mark.
 */
#include "testtool/Actions.h"

#include <QIcon>
#include <QKeySequence>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "platform/kelm_qt/translation/Manager.h"

namespace tirsel {

using quorva::com::client::UpdateEvent;

namespace {
// Leaves the bold element open so that a title can be appended; the caller has to close it, as
// whatsThisText() and the what's-this action do.
QString iconPrefix(const QString& icon)
{
    return QStringLiteral("<img src=\"%1\" align=\"absmiddle\">&nbsp;&nbsp;<b>").arg(icon);
}

// A null client counts as not connected, which lets translate() run from the constructor before
// followConnection() has supplied one.
bool isConnected(const quorva::com::client::Client* client)
{
    return client != nullptr && client->state() == quorva::com::client::Client::Connected;
}
} // namespace

// The new, open, save, save-as and exit actions come from the ProjectActions base. The others get
// this object as their Qt parent, which deletes them, so the destructor has no work of its own.
Actions::Actions()
    : ProjectActions(this), connectAction(new QAction(this)), helpContentsAction(new QAction(this)),
      aboutAction(new QAction(this)), whatsThisAction(new QAction(this)),
      showProjectAction(new QAction(this)), showLogAction(new QAction(this)),
      showServerLogsAction(new QAction(this)), m_notices(this)
{
    newProjectAction->setIcon(QIcon(QStringLiteral(":/icons/page.png")));
    openAction->setIcon(QIcon(QStringLiteral(":/icons/folder.png")));
    saveAction->setIcon(QIcon(QStringLiteral(":/icons/disk.png")));
    exitAction->setIcon(QIcon(QStringLiteral(":/icons/door_out.png")));
    connectAction->setIcon(QIcon(QStringLiteral(":/icons/connect.png")));
    helpContentsAction->setIcon(QIcon(QStringLiteral(":/icons/help.png")));
    whatsThisAction->setIcon(QIcon(QStringLiteral(":/icons/whatsthis.png")));
    showProjectAction->setIcon(QIcon(QStringLiteral(":/icons/showproject.png")));
    showLogAction->setIcon(QIcon(QStringLiteral(":/icons/showlog.png")));
    showServerLogsAction->setIcon(QIcon(QStringLiteral(":/icons/showserverlog.png")));
    // A checkable action flips its state before triggered(bool) is emitted, so a handler receives
    // the new state: the main window opens its connect dialog on true and disconnects on false.
    for (QAction* checkable :
         {connectAction, showProjectAction, showLogAction, showServerLogsAction}) {
        checkable->setCheckable(true);
    }
    connect(&kelm::qt::translation::Manager::singleton(),
            &kelm::qt::translation::Manager::languageChanged, this, &Actions::translate);
    // The signal covers later language changes only, so the first texts need this direct call.
    // With m_client still null, the connect action starts with its "Connect to server" set.
    translate();
}

Actions::~Actions() = default;

// The old subscription goes first and m_client is switched before the new one starts, so a notice
// from the new client finds customEvent() reading that client's state, not the previous one's.
void Actions::followConnection(quorva::com::client::Client& client)
{
    m_notices.detach();
    m_client = &client;
    m_notices.listen(client, {UpdateEvent::ConnectionChanged});
}

// Joins the parts with + instead of further arg() calls, so a percent sign in a title or
// description stays literal. Nothing is escaped: a description may carry its own markup, as the
// save and connect helps do, but a literal less-than sign must arrive escaped. Title "Load project
// from file" with shortcut "Ctrl+O" gives the icon, the title in bold, "(Ctrl+O)" emphasised, a
// blank line and the description.
QString Actions::whatsThisText(const QString& icon, const QString& title, const QString& shortcut,
                               const QString& description)
{
    return iconPrefix(icon) + title + QStringLiteral("</b> <em>(") + shortcut +
           QStringLiteral(")</em><br><br> ") + description;
}

void Actions::translate()
{
    newProjectAction->setText(tr("&New project"));
    newProjectAction->setToolTip(tr("Create a new project"));
    // The key itself passes through tr(), so a translation can rebind it. The help below uses the
    // same source text and so names the same key; change both together.
    newProjectAction->setShortcut(QKeySequence(tr("Ctrl+N")));
    // The tool tip is read back as the bold title, so it has to be set first; otherwise the title
    // would stay in the old language after a change.
    newProjectAction->setWhatsThis(whatsThisText(
        QStringLiteral(":/icons/page.png"), newProjectAction->toolTip(), tr("Ctrl+N"),
        tr("Click on this tool button to create a new project with standard settings. The newly "
           "created project does neither contain any camera specific settings, nor any test "
           "records.")));

    openAction->setText(tr("&Open project..."));
    openAction->setToolTip(tr("Load project from file"));
    openAction->setShortcut(QKeySequence(tr("Ctrl+O")));
    openAction->setWhatsThis(whatsThisText(
        QStringLiteral(":/icons/folder.png"), openAction->toolTip(), tr("Ctrl+O"),
        tr("Click on this tool button to load a previously stored project from file. The stored "
           "data covers all settings, test records (including the images) and previous test "
           "results.")));

    saveAction->setText(tr("&Save project"));
    saveAction->setToolTip(tr("Save the project to file"));
    saveAction->setShortcut(QKeySequence(tr("Ctrl+S")));
    saveAction->setWhatsThis(whatsThisText(
        QStringLiteral(":/icons/disk.png"), saveAction->toolTip(), tr("Ctrl+S"),
        tr("Click on this tool button to save the current project to file. If no project file "
           "has been set yet, you will be prompted to specify the location to save the project "
           "file to. If would like to change an already set location, use <b>Save as</b> from "
           "<b>File</b> menu instead.")));

    saveAsAction->setText(tr("Save project as..."));

    exitAction->setText(tr("E&xit"));
    exitAction->setToolTip(tr("Exit Tirsel"));
    exitAction->setShortcut(QKeySequence(tr("Ctrl+Q")));
    exitAction->setWhatsThis(whatsThisText(
        QStringLiteral(":/icons/door_out.png"), exitAction->toolTip(), tr("Ctrl+Q"),
        tr("Click on this tool button to exit Tirsel. You will be prompted for saving the "
           "current project if modifications have occured since the last saving.")));

    // Both branches set the same four properties, so nothing of the other state's wording or
    // shortcut is left over.
    if (isConnected(m_client)) {
        connectAction->setText(tr("Disconnect from server"));
        connectAction->setToolTip(tr("Disconnects Tirsel from the Quorva Server."));
        connectAction->setShortcut(QKeySequence(tr("Ctrl+D")));
        // The title is a text of its own here, because the tool tip is a whole sentence with a
        // full stop.
        connectAction->setWhatsThis(whatsThisText(
            QStringLiteral(":/icons/disconnect.png"), tr("Disconnect from Quorva Server"),
            tr("Ctrl+D"),
            tr("Click this tool button to disconnect Tirsel from the camera. No further "
               "interaction with the camera is possible after disconnecting.")));
    } else {
        connectAction->setText(tr("Connect to server"));
        connectAction->setToolTip(tr("Connects Tirsel to the Quorva Server."));
        connectAction->setShortcut(QKeySequence(tr("Ctrl+C")));
        connectAction->setWhatsThis(whatsThisText(
            QStringLiteral(":/icons/connect.png"), tr("Connect Tirsel to the Quorva Server"),
            tr("Ctrl+C"),
            tr("Tirsel must be connected to the camera, Quorva Server is running on, to work "
               "properly. Before connecting to Quorva Server make sure, the camera connection "
               "parameters have been set to appropriate values.<br>For detailed information on "
               "the camera settings have a look on the camera item <img "
               "src=\":/icons/camera.png\" align=\"absmiddle\"> in the project tree.")));
    }

    helpContentsAction->setText(tr("Contents"));
    helpContentsAction->setToolTip(tr("Show the Tirsel help manual"));
    helpContentsAction->setShortcut(QKeySequence(tr("F1")));
    helpContentsAction->setWhatsThis(whatsThisText(
        QStringLiteral(":/icons/help.png"), tr("Show the Tirsel help manual"), tr("F1"),
        tr("Click this tool button to show the Tirsel help manual. This document provides "
           "detailed information on the functions of Tirsel. It explains how to use Tirsel and "
           "gives a detailed description of its controls.")));

    aboutAction->setText(tr("About"));

    whatsThisAction->setText(tr("What's this?"));
    whatsThisAction->setToolTip(
        tr("Activates \"What's this?\" mode. Click on any component afterwards to get a more "
           "detailed description of its function."));
    // Assembled by hand because this action has no shortcut: whatsThisText() would show an empty
    // pair of parentheses.
    whatsThisAction->setWhatsThis(
        iconPrefix(QStringLiteral(":/icons/whatsthis.png")) + tr("What's this?") +
        QStringLiteral("</b><br><br>") +
        tr("Well, click on the other Tirsel controls. They will reveal more interesting "
           "information about themselves than this tool button does..."));

    showProjectAction->setText(tr("Show &Project"));
    showProjectAction->setToolTip(tr("Toggles project tree dock window."));
    showProjectAction->setShortcut(QKeySequence(tr("Ctrl+Shift+P")));
    showLogAction->setText(tr("Show &Log"));
    showLogAction->setToolTip(tr("Toggles logs dock window."));
    showLogAction->setShortcut(QKeySequence(tr("Ctrl+Shift+L")));
    showServerLogsAction->setText(tr("Show &Server Logs"));
    showServerLogsAction->setToolTip(tr("Toggles server logs dock window."));
    showServerLogsAction->setShortcut(QKeySequence(tr("Ctrl+Shift+S")));
}

// The state is read from the client now, not taken from the notice, so a late notice still yields
// the current check mark. The kinds go unread since only ConnectionChanged is listened for.
// setChecked() emits toggled but not triggered, so the main window's connect handler does not run
// again.
void Actions::customEvent(QEvent* event)
{
    std::uint32_t kinds = 0;
    if (m_notices.take(event, kinds)) {
        connectAction->setChecked(isConnected(m_client));
    }
}

} // namespace tirsel
