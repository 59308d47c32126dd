/*
 * Runs the client's blocking connect on a worker thread and lets another thread break it off.
 * m_cancelled asks for the end, and m_connecting tells cancel() whether the client's connection is
 * this run's to close. run() looks for a cancel after each blocking step, while end() repeats
 * cancel() until the thread stops or its time is up.
 */
#include "configclient/tasks/camera/ConnectThread.h"

#include <QElapsedTimer>
#include <exception>
#include <utility>

namespace dolvane::tasks::camera {

using quorva::com::client::Client;

ConnectThread::ConnectThread(QString address, Client& client, std::uint16_t port)
    : m_address(std::move(address)), m_client(client), m_port(port)
{
}

void ConnectThread::cancel()
{
    // run() sets m_connecting and then reads m_cancelled, the reverse of the order here, so at
    // least one side sees the other's write.
    m_cancelled.store(true);
    if (m_connecting.load()) {
        m_client.disconnect();
    }
}

void ConnectThread::end(std::unique_ptr<ConnectThread> thread)
{
    if (!thread) {
        return;
    }
    // Nobody listens any more.
    thread->disconnect();
    QElapsedTimer clock;
    clock.start();
    do {
        // Again and again: a cancel that came before the client began its connect had nothing
        // to stop.
        thread->cancel();
        if (thread->wait(10)) {
            return;
        }
    } while (clock.elapsed() < EndWaitMs);
    // Destroying a running QThread aborts the program, so the object is left to delete itself.
    ConnectThread* running = thread.release();
    QObject::connect(running, &QThread::finished, running, &QObject::deleteLater);
    // finished may have been emitted before the connect above; a second deleteLater() does no
    // harm.
    if (running->isFinished()) {
        running->deleteLater();
    }
}

void ConnectThread::connectClient()
{
    const QByteArray host = m_address.toLatin1();
    if (m_helloMillis <= 0) {
        m_client.connect(host.constData(), m_port);
        return;
    }
    // The bounds belong to the client, not to this attempt, so they are put back on success and on
    // failure.
    const Client::Timeouts previous = m_client.timeouts();
    Client::Timeouts probing = previous;
    probing.helloMillis = m_helloMillis;
    m_client.setTimeouts(probing);
    try {
        m_client.connect(host.constData(), m_port);
    } catch (...) {
        m_client.setTimeouts(previous);
        throw;
    }
    m_client.setTimeouts(previous);
}

void ConnectThread::run()
{
    // Left before m_connecting is set, so cancelling cannot close a connection this run did not
    // make.
    if (m_client.state() == Client::Connected) {
        emit done(true, "Already connected.");
        return;
    }
    // Set before the last look at the flag: a cancel either stops the run here or sees that it
    // connects.
    m_connecting.store(true);
    struct Connecting {
        std::atomic<bool>& flag;
        ~Connecting() { flag.store(false); }
    } connecting{m_connecting};
    if (cancelled()) {
        return;
    }
    try {
        emit progress(0.33f, "Connecting to camera.");
        connectClient();
        if (cancelled()) {
            m_client.disconnect();
            return;
        }
        emit progress(0.66f, "Sending system time.");
        m_client.sendSystemTime();
    } catch (const std::exception& e) {
        if (!cancelled()) {
            emit done(true, QString::fromLocal8Bit(e.what()));
        }
        return;
    }
    if (cancelled()) {
        m_client.disconnect();
        return;
    }
    // From here the connection is the caller's: ConnectDialog's destructor still runs end() and
    // thus cancel(), which could otherwise disconnect it while run() is returning.
    m_connecting.store(false);
    emit progress(1.0f, "Connected.");
    emit done(false, QString());
}

} // namespace dolvane::tasks::camera
