/*
 * Runs one attempt as a chain of callbacks on the GUI thread. start() either goes straight to
 * startThread() or first settles which local server to use, where waiting means returning and
 * resuming on a LocalServer signal. The ConnectThread's progress and done signals then arrive
 * queued. Success, failure and cancelling meet in finish(), whose m_ended flag lets ended() go out
 * once and turns later callbacks into no-ops.
 */
#include "configclient/tasks/camera/ConnectDialog.h"

#include <cerrno>

#include "client/gui/Prompter.h"
#include "configclient/tasks/camera/CameraSettings.h"
#include "configclient/tasks/camera/LocalServer.h"
#include "vision/io/net/SocketException.h"

namespace dolvane::tasks::camera {

using quorva::com::client::Client;

namespace {

// The client's texts for a peer that accepted the connection but sent no hello.
bool isMissingHello(const QString& message)
{
    using quorva::io::net::SocketException;
    // Only the text reaches the dialog, so the error is recognised by building the same message
    // again; a different wording in the client would no longer match.
    for (const int code : {ETIMEDOUT, ECONNRESET}) {
        if (message == QString::fromLocal8Bit(
                           SocketException::fromErrno("Couldn't read data.", code).what())) {
            return true;
        }
    }
    return false;
}

} // namespace

// With a local server its port is used and the port argument is ignored. The progress range of
// 1000 gives steps of 0.1 percent.
ConnectDialog::ConnectDialog(CameraSettings* settings, Client& client, LocalServer* localServer,
                             QWidget* parent, std::uint16_t port)
    : QProgressDialog(QString(), "Cancel", 0, 1000, parent), m_client(client),
      m_address(settings->address), m_port(localServer != nullptr ? localServer->port() : port),
      m_localServer(localServer)
{
    setModal(true);
    setMinimumDuration(0);
    connect(this, &QProgressDialog::canceled, this, &ConnectDialog::onCanceled);
}

void ConnectDialog::start()
{
    show();
    if (m_localServer != nullptr && m_client.state() != Client::Connected) {
        findLocalServer();
    } else {
        startThread(0);
    }
}

ConnectDialog::~ConnectDialog()
{
    // An ended attempt has let go of the local server already (which may be gone by now).
    if (m_localServer != nullptr && !m_ended) {
        m_localServer->disconnect(this);
    }
    ConnectThread::end(std::move(m_thread));
}

// The order of the checks matters: a server that is ending is waited for and the search starts
// anew, a running child is reused, and only with neither is the port tested, since a child of this
// client would be found listening there too.
void ConnectDialog::findLocalServer()
{
    if (m_localServer->isStopping()) {
        // The server of the last connection is still saving its configuration.
        setLabelText(tr("Waiting for the camera server of this computer to end."));
        connect(
            m_localServer, &LocalServer::stopped, this, [this] { findLocalServer(); },
            Qt::SingleShotConnection);
        return;
    }
    if (m_localServer->isRunning()) {
        m_usesLocalServer = true;
        waitForLocalServer();
        return;
    }
    if (LocalServer::isListening(m_port)) {
        // Another program's server (or something else) holds the port: no child could serve.
        m_probing = true;
        startThread(LocalHelloTimeoutMs);
        return;
    }
    if (!m_localServer->start()) {
        quorva::gui::prompter().critical(nullptr, tr("Error"),
                                         tr("Could not launch Quorva Server."));
        // cancel() hides and resets the dialog but does not emit canceled(), so finish() has to be
        // called as well.
        cancel();
        finish(false);
        return;
    }
    m_usesLocalServer = true;
    waitForLocalServer();
}

void ConnectDialog::waitForLocalServer()
{
    // ready may have been emitted already, and waiting for it would then never end.
    if (m_localServer->isReady()) {
        startThread(0);
        return;
    }
    setLabelText(tr("Starting the camera server on this computer."));
    connect(m_localServer, &LocalServer::ready, this, [this] {
        // Drops ready and failed together, so the thread is started once.
        m_localServer->disconnect(this);
        startThread(0);
    });
    connect(m_localServer, &LocalServer::failed, this, &ConnectDialog::localServerFailed);
}

void ConnectDialog::localServerFailed(const QString& reason)
{
    m_localServer->disconnect(this);
    if (m_ended) {
        return;
    }
    quorva::gui::prompter().critical(nullptr, tr("Error"),
                                     tr("Could not launch Quorva Server.") + "\n" + reason);
    cancel();
    finish(false);
}

void ConnectDialog::startThread(std::int32_t helloMillis)
{
    m_thread = std::make_unique<ConnectThread>(m_address, m_client, m_port);
    // Set before start(), as run() reads the value without a lock.
    m_thread->setHelloTimeout(helloMillis);
    connect(m_thread.get(), &ConnectThread::progress, this, &ConnectDialog::connectThreadProgress);
    connect(m_thread.get(), &ConnectThread::done, this, &ConnectDialog::connectThreadDone);
    m_thread->start(QThread::InheritPriority);
}

void ConnectDialog::connectThreadProgress(float value, const QString& text)
{
    if (m_ended) {
        return;
    }
    setLabelText(text);
    // 0.33 becomes 330 and 0.66 becomes 660; 1000 is the maximum, where a QProgressDialog resets
    // and hides itself by default.
    setValue(static_cast<int>(value * 1000.0f));
}

void ConnectDialog::connectThreadDone(bool error, const QString& message)
{
    if (m_ended) {
        return;
    }
    if (error) {
        QString text = message;
        if (m_probing && isMissingHello(message)) {
            text = tr("Port %1 of this computer is taken by a program that is not a camera "
                      "server: it sent no greeting.")
                       .arg(m_port) +
                   "\n" + message;
        }
        quorva::gui::prompter().critical(nullptr, tr("Error"), text);
    }
    cancel();
    finish(!error);
}

void ConnectDialog::onCanceled()
{
    if (m_ended) {
        return;
    }
    // No thread exists yet while the local server is still awaited.
    if (m_thread) {
        m_thread->cancel();
    }
    finish(false);
}

void ConnectDialog::reject()
{
    // Escape: the same as the Cancel button.
    emit canceled();
}

void ConnectDialog::finish(bool connected)
{
    if (m_ended) {
        return;
    }
    // Set before the signal, so a receiver that gets back here finds the attempt closed.
    m_ended = true;
    if (m_localServer != nullptr) {
        m_localServer->disconnect(this);
    }
    emit ended(connected);
}

} // namespace dolvane::tasks::camera
