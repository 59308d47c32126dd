#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

namespace dolvane::tasks::camera {

// The camera server program this client starts on its own computer, as a child process without
// a window of its own (its log reaches the client's server log window over the connection).
// Only a server started here is ever ended here: with SIGTERM, which lets it save its
// configuration, and with SIGKILL only when it has not ended StopTimeoutMs later. GUI thread
// only.
class LocalServer : public QObject {
    Q_OBJECT

public:
    static constexpr int StartTimeoutMs = 3000;
    static constexpr int StopTimeoutMs = 5000;
    // How often a started child's configuration port is looked at until it listens.
    static constexpr int ListenPollMs = 50;
    // A child that has neither served nor failed by then is given up (and stopped).
    static constexpr int ReadyTimeoutMs = 15000;

    // The program next to this executable when it is there, else the one of the build tree.
    static QString defaultProgram();

    // Whether a program on this computer listens on the TCP port. Found by binding the port for
    // a moment without listening, so that no server sees a connection (a camera server would
    // take it for its client).
    static bool isListening(std::uint16_t port);

    explicit LocalServer(QObject* parent = nullptr);
    // Ends a running child and waits for it, bounded as stop() is.
    ~LocalServer() override;

    // The absolute path of the program to start.
    void setProgram(const QString& path) { m_program = path; }
    QString program() const { return m_program; }
    // The port on which a started child serves the configuration client.
    void setPort(std::uint16_t port) { m_port = port; }
    std::uint16_t port() const { return m_port; }

    bool isRunning() const;
    // Running, but asked to end.
    bool isStopping() const { return isRunning() && m_killTimer.isActive(); }
    // Starts the program; false when it has not started within StartTimeoutMs (a missing or
    // unusable program fails at once). Then either ready() or failed() follows.
    bool start();
    // The child has said that it serves, and its configuration port listens.
    bool isReady() const { return m_ready; }
    // SIGTERM now, SIGKILL after StopTimeoutMs; returns at once. stopped() follows when the
    // child has ended (at once when none runs).
    void stop();
    // The same, waiting here for the end (used when the program exits).
    void stopAndWait();

signals:
    void ready();
    // The child could not start serving: its own "Error: " line, or how it ended. A child that
    // printed the line and still runs is stopped.
    void failed(const QString& reason);
    void stopped();

private slots:
    void readOutput();
    void readErrors();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void pollListening();

private:
    void fail(const QString& reason);

    QString m_program;
    std::uint16_t m_port;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_outputTail;
    QByteArray m_errorTail;
    bool m_announced = false; // the start line was printed
    bool m_ready = false;
    bool m_failed = false;
    QTimer m_killTimer;
    QTimer m_listenTimer;
    QTimer m_readyTimer;
};

} // namespace dolvane::tasks::camera
