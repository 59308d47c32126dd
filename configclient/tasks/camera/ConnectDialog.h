#pragma once

#include <QProgressDialog>
#include <cstdint>
#include <memory>

#include "configclient/tasks/camera/ConnectThread.h"

namespace dolvane::tasks::camera {

class CameraSettings;
class LocalServer;

// The progress dialog of one connection attempt, shown at once (modal). For an address of this
// computer it first finds the camera server there: one that already listens on the
// configuration port is connected to (its hello must come within LocalHelloTimeoutMs), else the
// local server program is started as a child and connected to once it serves. A ConnectThread
// then connects and shows its steps; a failure is an "Error" box. "Cancel" (or closing) ends the
// attempt at once, the client's connect included. ended() tells the end of the attempt once.
class ConnectDialog : public QProgressDialog {
    Q_OBJECT

public:
    // A program on this computer's configuration port that sends no hello within this time is
    // not a camera server.
    static constexpr std::int32_t LocalHelloTimeoutMs = 2000;

    // localServer: the child server to find or start for this computer's address; null for
    // another computer, or while the client is connected (then "Already connected.").
    ConnectDialog(CameraSettings* settings, quorva::com::client::Client& client,
                  LocalServer* localServer, QWidget* parent = nullptr,
                  std::uint16_t port = quorva::com::client::Client::DefaultPort);
    // Ends a running attempt, waiting a fraction of a second at most.
    ~ConnectDialog() override;

    // Shows the dialog and begins the attempt (after the caller has connected to ended()).
    void start();

    // Whether the attempt uses (or used) the child server that this client started.
    bool usesLocalServer() const { return m_usesLocalServer; }

    void reject() override;

signals:
    // connected: the client is connected to the server the attempt chose.
    void ended(bool connected);

private slots:
    void connectThreadProgress(float value, const QString& text);
    void connectThreadDone(bool error, const QString& message);
    void onCanceled();

private:
    void findLocalServer();
    void waitForLocalServer();
    void localServerFailed(const QString& reason);
    void startThread(std::int32_t helloMillis);
    void finish(bool connected);

    quorva::com::client::Client& m_client;
    const QString m_address;
    const std::uint16_t m_port;
    LocalServer* m_localServer;
    std::unique_ptr<ConnectThread> m_thread;
    bool m_usesLocalServer = false;
    // The hello of a program that was found listening is awaited briefly.
    bool m_probing = false;
    bool m_ended = false;
};

} // namespace dolvane::tasks::camera
