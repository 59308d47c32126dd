#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "updateclient/ConnectionParameters.h"
#include "updateclient/Update.h"

class QEvent;
class QObject;

namespace kelm::update::qt {

class Server;

// What one update check needs, shared by the update-check object and its background thread, so
// that a thread which is still waiting for the service when the program ends can be left to
// finish on its own without touching the destroyed object.
class Checker {
public:
    Checker();
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    // The object that receives results: events are posted to it and its connection signals
    // emitted for it until it is detached.
    void attach(Server* server);
    void detach();

    // The whole synchronous check; see Server::checkForUpdates.
    void check(const QString& productId);
    bool connectToUpdateServer(const QString& user, const QString& password);
    bool queryVersionInfo(const QString& productId, int& major, int& minor, int& patch, int& build,
                          QString& link, QString& password, QString& changes);
    QString lastErrorText() const;
    // Closes the service's device (harmless when none is open).
    void disconnect();

    // Runs on the library's thread or inside disconnect: posts a DisconnectEvent.
    void onConnectionClosed();

    const kelm::update::client::ConnectionParameters& connectionParameters() const
    {
        return m_connectionParameters;
    }
    int lastStatus() const { return m_lastStatus.load(); }
    bool autocheck() const { return m_autocheck; }
    unsigned int autocheckErrorCount() const { return m_autocheckErrorCount.load(); }
    bool autocheckErrorCountEnabled() const { return m_autocheckErrorCountEnabled; }

private:
    void post(QEvent* event);
    void emitSignal(const std::function<void(Server&)>& emitter);

    // Guards the receiver; held while posting or emitting, so detach() waits for both.
    mutable QMutex m_targetMutex;
    Server* m_target = nullptr;
    // One check at a time on the library object, whose calls must not overlap.
    std::mutex m_checkMutex;
    std::unique_ptr<kelm::update::client::Update> m_updateClient;
    kelm::update::client::ConnectionParameters m_connectionParameters;
    bool m_autocheck = true;
    // Written on the checking thread, readable on any.
    std::atomic<unsigned int> m_autocheckErrorCount{0};
    bool m_autocheckErrorCountEnabled = false;
    std::atomic<int> m_lastStatus{0};
};

} // namespace kelm::update::qt
