#pragma once

#include <QEvent>
#include <QObject>
#include <QString>

#include <memory>

#include "updateclient/ConnectionParameters.h"

namespace kelm::update::qt {

class BackgroundThread;
class Checker;

// Asks the update web service for the newest version of a product and reports the outcome as
// signals on the GUI thread. The service is opened for one check only and closed again.
//
// Settings: dolvane::SettingsKeys::UpdateServer (group "braksoserver") names the service,
// counts failed checks and holds the key that deciphers the stored proxy password;
// dolvane::SettingsKeys::ProxyServer (group "ProxyServer") the proxy.
class Server : public QObject {
    Q_OBJECT
public:
    // Posted when the service's connection closes. Each event type is registered once for the
    // process, as every posted type of both programs is.
    class DisconnectEvent : public QEvent {
    public:
        static const QEvent::Type TypeId;
        DisconnectEvent() : QEvent(TypeId) {}
    };
    // Posted with the newest version when a check succeeded.
    class UpdateCheckFinishedEvent : public QEvent {
    public:
        static const QEvent::Type TypeId;
        UpdateCheckFinishedEvent(int major, int minor, int patch, int build, QString link,
                                 QString password, QString changes)
            : QEvent(TypeId), major(major), minor(minor), patch(patch), build(build),
              link(std::move(link)), password(std::move(password)), changes(std::move(changes))
        {
        }
        int major;
        int minor;
        int patch;
        int build;
        QString link;
        QString password;
        QString changes;
    };
    // Posted with a text for the user when a check failed.
    class UpdateCheckFailedEvent : public QEvent {
    public:
        static const QEvent::Type TypeId;
        explicit UpdateCheckFailedEvent(QString text) : QEvent(TypeId), text(std::move(text)) {}
        QString text;
    };

    // How long a new check or the destructor waits for a running check.
    static constexpr int DefaultThreadWaitMillis = 30000;

    Server();
    // Waits a bounded time for a running check; one that is still waiting for the service is
    // left to end on its own (never terminated), with a log line.
    ~Server() override;

    // Asynchronous: runs the check on the thread "checkUpdateThread" and returns at once; while
    // an earlier check still runs, the new one starts when it has ended. Synchronous: runs the
    // check on the calling thread. The outcome arrives as updateCheckFinished or
    // updateCheckFailed on the object's thread.
    void checkForUpdates(const QString& productId, bool asynchronous);
    bool connectToUpdateServer(const QString& user, const QString& password);
    bool queryVersionInfo(const QString& productId, int& major, int& minor, int& patch, int& build,
                          QString& link, QString& password, QString& changes);
    QString lastErrorText() const;
    void onConnectionClosed();

    // The parameters of the last connection attempt.
    const kelm::update::client::ConnectionParameters& connectionParameters() const;
    bool autocheck() const;
    unsigned int autocheckErrorCount() const;
    bool autocheckErrorCountEnabled() const;

    void setThreadWaitMillis(int millis) { m_threadWaitMillis = millis; }

signals:
    void connectionEstablished();
    void connectionClosed();
    void connectionRefused();
    void updateCheckFinished(int major, int minor, int patch, int build, QString link,
                             QString password, QString changes);
    void updateCheckFailed(QString text);

protected:
    void customEvent(QEvent* event) override;

private slots:
    void onThreadFinished();

private:
    friend class Checker;
    BackgroundThread* runningThread() const;

    std::shared_ptr<Checker> m_checker;
    int m_threadWaitMillis = DefaultThreadWaitMillis;
    // A product asked for while a check was running.
    QString m_queuedProduct;
    bool m_checkQueued = false;
};

} // namespace kelm::update::qt
