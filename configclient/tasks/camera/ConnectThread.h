#pragma once

#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <memory>

#include "client/Client.h"

namespace dolvane::tasks::camera {

// Connects the protocol client to a camera server and sends the local time, reporting each step.
// Emits done(true, text) for a failure (also "Already connected."), else progress 0.33, 0.66,
// 1.0 and done(false, ""). A cancelled run emits nothing more and leaves the client disconnected.
class ConnectThread : public QThread {
    Q_OBJECT

public:
    // How long end() waits for a cancelled run before it lets the run finish on its own.
    static constexpr int EndWaitMs = 250;

    ConnectThread(QString address, quorva::com::client::Client& client,
                  std::uint16_t port = quorva::com::client::Client::DefaultPort);

    // Before start(): the server's hello must come within this time (0: the client's own bound).
    void setHelloTimeout(std::int32_t millis) { m_helloMillis = millis; }

    // Any thread: ends the run's connect at once (the client stops a TCP connect, the hello
    // wait and the configuration fetch when it is disconnected). A connection that the run did
    // not make (or has reported as made) is left alone.
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }

    // Cancels the run and waits for it, at most about EndWaitMs; a run that is still busy then
    // (a host-name lookup cannot be interrupted) deletes its thread object itself when it ends.
    static void end(std::unique_ptr<ConnectThread> thread);

signals:
    void progress(float value, const QString& text);
    void done(bool error, const QString& message);

protected:
    void run() override;

private:
    void connectClient();

    const QString m_address;
    quorva::com::client::Client& m_client;
    const std::uint16_t m_port;
    std::int32_t m_helloMillis = 0;
    std::atomic<bool> m_cancelled{false};
    // Set while the run connects: only then does cancel() disconnect the client.
    std::atomic<bool> m_connecting{false};
};

} // namespace dolvane::tasks::camera
