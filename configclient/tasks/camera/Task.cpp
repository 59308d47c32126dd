/*
 * Ties the camera actions to the client connection, the child server and the dialogs. Connecting
 * runs through a ConnectDialog that reports back to connectEnded(), while installing may connect
 * inside its own modal dialog; both record in m_connectedToLocalServer whose server it is. That
 * flag later decides whether disconnecting also ends the server, which takes two steps with a
 * timed pause between them. updateActions() computes the enabled actions from the client state,
 * the open connect dialog and the pending disconnect, so code that changes one of these calls it
 * afterwards.
 */
#include "configclient/tasks/camera/Task.h"

#include <QAction>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <exception>
#include <utility>

#include "client/gui/Exception.h"
#include "client/gui/ImageConversion.h"
#include "client/gui/PngFile.h"
#include "client/gui/Prompter.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/camera/ConnectDialog.h"
#include "configclient/tasks/camera/Controller.h"
#include "configclient/tasks/camera/InstallServerDialog.h"
#include "configclient/tasks/camera/UninstallServerDialog.h"
#include "configclient/tasks/camera/View.h"
#include "vision/concurrent/Lock.h"
#include "vision/image/Image.h"

namespace dolvane::tasks::camera {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

namespace {

QAction* makeAction(const QString& icon, const QString& text, QObject* parent)
{
    return new QAction(QIcon(QPixmap(icon)), text, parent);
}

} // namespace

Task::Task(Client& client, project::ConfigurationChanges& changes)
    : dolvane::tasks::Task(QIcon(QPixmap(":/images/icons/camera16.png")), "Camera"),
      m_client(client),
      m_installAction(makeAction(":/images/icons/install16.png", tr("Install Server"), this)),
      m_uninstallAction(makeAction(":/images/icons/uninstall16.png", tr("Uninstall Server"), this)),
      m_connectAction(makeAction(":/images/icons/connect16.png", tr("Connect to Server"), this)),
      m_disconnectAction(
          makeAction(":/images/icons/disconnect16.png", tr("Disconnect from Server"), this)),
      m_saveImageAction(makeAction(":/images/icons/disk.png", tr("Save image to file"), this)),
      m_notices(this, quorva::gui::NoticePoster::CoalesceNone)
{
    setHelpId(310);
    updateActions();
    addAction(m_connectAction);
    addAction(m_disconnectAction);
    addAction(m_installAction);
    addAction(m_uninstallAction);
    addAction(m_saveImageAction);
    connect(m_connectAction, &QAction::triggered, this, &Task::connectToServer);
    connect(m_disconnectAction, &QAction::triggered, this, &Task::disconnectFromServer);
    connect(m_installAction, &QAction::triggered, this, &Task::installServer);
    connect(m_uninstallAction, &QAction::triggered, this, &Task::uninstallServer);
    connect(m_saveImageAction, &QAction::triggered, this, &Task::saveImageToDisk);

    setView(new View(client, changes));
    setController(new Controller(this));
    m_notices.listen(m_client, {UpdateEvent::ConnectionChanged});
}

Task::~Task()
{
    // An attempt still under way ends first, within a fraction of a second.
    delete m_connectDialog.data();
    m_notices.detach();
    if (m_connectedToLocalServer && m_localServer.isRunning() &&
        m_client.state() == Client::Connected) {
        // The same order as in disconnectFromServer() and finishDisconnect(), but with a blocking
        // pause, since a timer bound to this object would never fire once it is destroyed.
        m_client.shutdownServer();
        QThread::msleep(DisconnectPauseMs);
        m_client.disconnect();
    }
    // A server this client started never outlives it (the local server's destructor ends it).
}

View* Task::cameraView() const
{
    // Null if the current view is not a camera View.
    return qobject_cast<View*>(view());
}

bool Task::isLocalAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.compare("localhost", Qt::CaseInsensitive) == 0) {
        return true;
    }
    // A dotted IPv4 address in 127.0.0.0/8.
    const QStringList parts = trimmed.split('.');
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255) {
            return false;
        }
    }
    return parts.front().toInt() == 127;
}

void Task::customEvent(QEvent* event)
{
    if (m_notices.take(event)) {
        updateActions();
    }
}

void Task::updateActions()
{
    // Read afresh from the client rather than from the event, so several notices in a row still
    // end in the current state.
    const bool connected = m_client.state() == Client::Connected;
    // While a shut-down child ends, its connection may be gone already: no connect to it then.
    m_connectAction->setEnabled(!connected && m_connectDialog == nullptr && !m_disconnectPending);
    m_disconnectAction->setEnabled(connected && !m_disconnectPending);
    // A camera whose server this client is connected to is not installed over or removed.
    m_installAction->setEnabled(!connected);
    m_uninstallAction->setEnabled(!connected);
    m_saveImageAction->setEnabled(connected);
}

void Task::connectToServer()
{
    if (m_connectDialog != nullptr) {
        m_connectDialog->raise();
        return;
    }
    // The child is shutting down during the pause; a new connection would be cut by
    // finishDisconnect().
    if (m_disconnectPending) {
        return;
    }
    emit connectTriggered();
    // Shown at once; for this computer's address it finds or starts the server first.
    const bool local = m_client.state() != Client::Connected && isLocalAddress(m_settings.address);
    // The local server is handed over only for a loopback address while unconnected; otherwise the
    // dialog gets null. The dialog works on m_settings itself through the pointer.
    m_connectDialog =
        new ConnectDialog(&m_settings, m_client, local ? &m_localServer : nullptr, controller());
    // Connected before start(), so that an attempt ending inside start() still reaches
    // connectEnded().
    connect(m_connectDialog, &ConnectDialog::ended, this, &Task::connectEnded);
    updateActions();
    m_connectDialog->start();
}

void Task::connectEnded(bool connected)
{
    ConnectDialog* dialog = m_connectDialog;
    // Cleared before updateActions() below, which would otherwise take the attempt as still
    // running and keep the connect action disabled.
    m_connectDialog = nullptr;
    if (dialog != nullptr) {
        // Inside the dialog's own signal: it goes once the signal has returned.
        dialog->deleteLater();
        // The dialog may still be asked here, because deleteLater() only schedules its deletion.
        if (connected) {
            connectionEstablished(dialog->usesLocalServer());
        }
    }
    updateActions();
}

void Task::connectionEstablished(bool toLocalServer)
{
    // Set anew for each connection, so that a value left from an earlier one cannot make a later
    // disconnect shut down the wrong server.
    m_connectedToLocalServer = toLocalServer;
}

void Task::disconnectFromServer()
{
    if (m_disconnectPending) {
        return;
    }
    if (!m_connectedToLocalServer || !m_localServer.isRunning()) {
        // A server this task did not start is left serving its other clients.
        m_connectedToLocalServer = false;
        m_client.disconnect();
        updateActions();
        return;
    }
    // The request needs the open connection, so it goes out first and the disconnect waits for the
    // timer. Meanwhile m_disconnectPending blocks a second disconnect and a new connect.
    m_client.shutdownServer();
    m_disconnectPending = true;
    updateActions();
    // With this task as the timer's context, the call is dropped if the task is destroyed during
    // the pause.
    QTimer::singleShot(DisconnectPauseMs, this, &Task::finishDisconnect);
}

void Task::finishDisconnect()
{
    // Returns at once: a child that is still running gets SIGTERM now and is killed only after
    // LocalServer::StopTimeoutMs. If it has already ended, there is nothing left to stop.
    m_localServer.stop();
    m_client.disconnect();
    m_connectedToLocalServer = false;
    m_disconnectPending = false;
    updateActions();
}

CameraAccess Task::cameraAccess() const
{
    return CameraAccess{m_settings.address, m_settings.login, m_settings.password};
}

void Task::installServer()
{
    emit connectTriggered();
    InstallServerDialog dialog(cameraAccess(), m_client);
    // "Connect after installation" connects inside the dialog, to the camera's server.
    if (dialog.exec() == QDialog::Accepted && m_client.state() == Client::Connected) {
        // False even if the child server is running, so a later disconnect leaves the camera's
        // server alone.
        connectionEstablished(false);
    }
    updateActions();
}

void Task::uninstallServer()
{
    UninstallServerDialog dialog(cameraAccess());
    dialog.exec();
}

void Task::saveImageToDisk()
{
    const QString fileName =
        quorva::gui::prompter().saveFileName(controller(), tr("Save camera image to file"), ".",
                                             tr("Portable Network Graphics (*.png)"));
    // Without a file name nothing is saved and no message appears.
    if (fileName.isEmpty()) {
        return;
    }
    try {
        quorva::image::Image original;
        {
            // Held only while the image is taken over from the client; the slower conversion and
            // file writing run after its release.
            quorva::concurrent::Lock lock(m_client.dataLock);
            original = m_client.originalImage;
        }
        const QImage picture = quorva::gui::toQImage(original);
        if (picture.isNull()) {
            // Thrown so that a missing image takes the same path to the error message as a failed
            // write.
            throw quorva::gui::Exception(tr("No camera image has been received."));
        }
        quorva::gui::PngFile::save(picture, fileName);
    } catch (const quorva::gui::Exception& e) {
        reportSaveFailure(e.message());
    } catch (const std::exception& e) {
        reportSaveFailure(QString::fromLocal8Bit(e.what()));
    }
}

void Task::reportSaveFailure(const QString& reason)
{
    // The parent is the controller, as for the file dialog, because the task itself is not used as
    // a widget here.
    quorva::gui::prompter().critical(controller(), tr("Error"),
                                     "The image could not be saved.\n Error: " + reason);
}

} // namespace dolvane::tasks::camera
