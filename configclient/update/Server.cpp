/*
 * Starts update checks and turns their results into signals. An asynchronous check runs on a child
 * thread that shares the Checker with this object; the Checker posts events back, and
 * customEvent() emits the matching signal on this object's thread. At most one such thread counts
 * as running, and a request made meanwhile is remembered and started by onThreadFinished(). The
 * destructor detaches first, then waits, and gives up the thread if the wait runs out.
 */
#include "configclient/update/Server.h"

#include <QDeadlineTimer>

#include <string>

#include "configclient/update/BackgroundThread.h"
#include "configclient/update/Checker.h"
#include "vision/logging/Logging.h"

namespace kelm::update::qt {

const QEvent::Type Server::DisconnectEvent::TypeId =
    static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type Server::UpdateCheckFinishedEvent::TypeId =
    static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type Server::UpdateCheckFailedEvent::TypeId =
    static_cast<QEvent::Type>(QEvent::registerEventType());

Server::Server() : m_checker(std::make_shared<Checker>())
{
    m_checker->attach(this);
}

Server::~Server()
{
    // Must come first: from here on the check's results are dropped, so none can reach a partly
    // destroyed object during the wait.
    m_checker->detach();
    BackgroundThread* thread = runningThread();
    if (thread != nullptr) {
        if (thread->wait(QDeadlineTimer(m_threadWaitMillis))) {
            delete thread;
            thread = nullptr;
        } else {
            // Its service call ends by the library's own time-outs; the thread keeps its share
            // of the check's state and deletes itself when it ends, if an event loop is left.
            quorva::logging::Logging::singleton().getLogger("Update").warning(
                "The update check did not end within " + std::to_string(m_threadWaitMillis) +
                " ms; it is left to end on its own.");
            // Left as a child, the running thread would be deleted by QObject's destructor, and
            // its own destructor would wait without a limit.
            thread->setParent(nullptr);
            connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        }
    }
    // Skipped for a thread left running, since disconnect() would block on the mutex that its
    // check holds.
    if (thread == nullptr) {
        m_checker->disconnect();
    }
}

BackgroundThread* Server::runningThread() const
{
    // The name marks a thread as running. It keeps the name after run() has returned, until
    // onThreadFinished() clears it, so a request made in between is queued and still gets started.
    return findChild<BackgroundThread*>(QStringLiteral("checkUpdateThread"),
                                        Qt::FindDirectChildrenOnly);
}

void Server::checkForUpdates(const QString& productId, bool asynchronous)
{
    if (!asynchronous) {
        // The outcome is posted here as well, so its signal comes only when the event loop handles
        // the event, not during this call.
        m_checker->check(productId);
        return;
    }
    if (runningThread() != nullptr) {
        // The GUI thread does not wait for the running check: the new one follows it.
        m_queuedProduct = productId;
        m_checkQueued = true;
        return;
    }
    auto* thread = new BackgroundThread(this, m_checker, productId);
    connect(thread, &QThread::finished, this, &Server::onThreadFinished);
    thread->start(QThread::InheritPriority);
}

void Server::onThreadFinished()
{
    BackgroundThread* thread = runningThread();
    if (thread != nullptr) {
        // Unnamed, so that a check started next is not taken for it; deleted here, on the
        // GUI thread, once it has left run().
        thread->setObjectName(QString());
        thread->deleteLater();
    }
    if (m_checkQueued) {
        // Cleared before the call, so that the new check's own end does not start it again.
        m_checkQueued = false;
        checkForUpdates(m_queuedProduct, true);
    }
}

bool Server::connectToUpdateServer(const QString& user, const QString& password)
{
    return m_checker->connectToUpdateServer(user, password);
}

bool Server::queryVersionInfo(const QString& productId, int& major, int& minor, int& patch,
                              int& build, QString& link, QString& password, QString& changes)
{
    return m_checker->queryVersionInfo(productId, major, minor, patch, build, link, password,
                                       changes);
}

QString Server::lastErrorText() const
{
    return m_checker->lastErrorText();
}

void Server::onConnectionClosed()
{
    m_checker->onConnectionClosed();
}

const kelm::update::client::ConnectionParameters& Server::connectionParameters() const
{
    return m_checker->connectionParameters();
}

bool Server::autocheck() const
{
    return m_checker->autocheck();
}

unsigned int Server::autocheckErrorCount() const
{
    return m_checker->autocheckErrorCount();
}

bool Server::autocheckErrorCountEnabled() const
{
    return m_checker->autocheckErrorCountEnabled();
}

void Server::customEvent(QEvent* event)
{
    // The type ids are registered at run time and are not constants, so a switch cannot be used.
    // Each id belongs to one event class, which is what makes the casts below valid.
    const QEvent::Type type = event->type();
    if (type == DisconnectEvent::TypeId) {
        emit connectionClosed();
    } else if (type == UpdateCheckFinishedEvent::TypeId) {
        const auto* finished = static_cast<const UpdateCheckFinishedEvent*>(event);
        emit updateCheckFinished(finished->major, finished->minor, finished->patch, finished->build,
                                 finished->link, finished->password, finished->changes);
    } else if (type == UpdateCheckFailedEvent::TypeId) {
        emit updateCheckFailed(static_cast<const UpdateCheckFailedEvent*>(event)->text);
    } else {
        QObject::customEvent(event);
    }
}

} // namespace kelm::update::qt
