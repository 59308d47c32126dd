#pragma once

#include <QObject>
#include <QPointer>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "client/gui/NoticePoster.h"
#include "configclient/tasks/Task.h"
#include "configclient/tasks/camera/CameraAccess.h"
#include "configclient/tasks/camera/CameraSettings.h"
#include "configclient/tasks/camera/ConnectDialog.h"
#include "configclient/tasks/camera/LocalServer.h"

class QAction;

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks::camera {

class View;

// The camera task: connects to a camera server (for a loopback address the one that already
// serves on this computer, else this computer's server program started as a child), shows the
// live image in its view, and offers disconnecting (which shuts down a child server it started),
// saving the camera image, and installing and removing the server on a smart camera. The actions
// follow the connection state.
//
// Threads: everything runs on the GUI thread; a connection notice (any thread) only posts an
// event, after which the actions follow the connection state.
class Task : public dolvane::tasks::Task {
    Q_OBJECT

public:
    // Pause between asking the server to shut down and ending the connection.
    static constexpr int DisconnectPauseMs = 1000;

    Task(quorva::com::client::Client& client, project::ConfigurationChanges& changes);
    // Ends a running connect, shuts down and ends a server this task started (see LocalServer).
    ~Task() override;

    CameraSettings& settings() { return m_settings; }
    LocalServer& localServer() { return m_localServer; }
    View* cameraView() const;
    // The dialog of the connection attempt under way, null when none runs.
    ConnectDialog* connectDialog() const { return m_connectDialog; }
    // Whether the connection is to the child server that this task started.
    bool connectedToLocalServer() const { return m_connectedToLocalServer; }

    QAction* connectAction() const { return m_connectAction; }
    QAction* disconnectAction() const { return m_disconnectAction; }
    QAction* installAction() const { return m_installAction; }
    QAction* uninstallAction() const { return m_uninstallAction; }
    QAction* saveImageAction() const { return m_saveImageAction; }

    // Whether an address means this computer (then the local server program is started).
    static bool isLocalAddress(const QString& address);

signals:
    void connectTriggered();

public slots:
    void connectToServer();

private slots:
    void disconnectFromServer();
    void installServer();
    void uninstallServer();
    void saveImageToDisk();

protected:
    void customEvent(QEvent* event) override;

private:
    // The camera settings as the smart camera's dialogs take them.
    CameraAccess cameraAccess() const;
    void updateActions();
    void connectEnded(bool connected);
    // The one place where a connection made by this task (connect dialog or installation)
    // begins.
    void connectionEstablished(bool toLocalServer);
    void finishDisconnect();
    void reportSaveFailure(const QString& reason);

    quorva::com::client::Client& m_client;
    CameraSettings m_settings;
    QAction* m_installAction;
    QAction* m_uninstallAction;
    QAction* m_connectAction;
    QAction* m_disconnectAction;
    QAction* m_saveImageAction;
    LocalServer m_localServer;
    QPointer<ConnectDialog> m_connectDialog;
    bool m_disconnectPending = false;
    bool m_connectedToLocalServer = false;
    quorva::gui::NoticePoster m_notices;
};

} // namespace dolvane::tasks::camera
