#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <memory>

namespace dolvane::tasks::camera {

// The camera server program this client starts on its own computer, as a child process. Only a
// server started here is ever ended here: with SIGTERM, which lets it save its configuration,
// and with SIGKILL only when it has not ended StopTimeoutMs later. GUI thread only.
class LocalServer : public QObject {
    Q_OBJECT

public:
    static constexpr int StartTimeoutMs = 3000;
    static constexpr int StopTimeoutMs = 5000;
    // How long a freshly started server may take to listen before the connect goes ahead anyway.
    static constexpr int ReadyTimeoutMs = 10000;

    // The program next to this executable when it is there, else the one of the build tree.
    static QString defaultProgram();

    explicit LocalServer(QObject* parent = nullptr);
    // Ends a running child and waits for it, bounded as stop() is.
    ~LocalServer() override;

    // The absolute path of the program to start.
    void setProgram(const QString& path) { m_program = path; }
    QString program() const { return m_program; }

    bool isRunning() const;
    // Starts the program unless the child runs already; false when it has not started within
    // StartTimeoutMs (a missing or unusable program fails at once). Nothing is waited for when
    // it starts.
    bool start();
    // True once the child has said that it serves, or has ended (then a connect reports why).
    bool announcedReady() const { return m_ready; }
    // SIGTERM now, SIGKILL after StopTimeoutMs; returns at once. stopped() follows when the
    // child has ended (at once when none runs).
    void stop();
    // The same, waiting here for the end (used when the program exits).
    void stopAndWait();

signals:
    void ready();
    void stopped();

private slots:
    void readOutput();
    void processFinished();

private:
    QString m_program;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_lineTail;
    bool m_ready = false;
    QTimer m_killTimer;
};

} // namespace dolvane::tasks::camera
