#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

namespace quorva::ftp {

// FTP client on libcurl, driven from the one thread that needs it (a worker): every call blocks
// until its command has ended and throws FtpException when it failed. Transfers use active mode
// (the client announces a port with PORT and the server connects to it), as the smart camera's
// server expects. One object keeps one control connection open between calls until close().
// Credentials are handed to libcurl as options, never placed in a URL. abort() may be called
// from any thread; it shuts the open sockets down so a blocked transfer ends at once.
class Ftp : public QObject {
    Q_OBJECT

public:
    static constexpr std::uint16_t DefaultPort = 21;
    static constexpr long DefaultConnectTimeoutMillis = 10'000;
    // A transfer that moves less than one byte per second for this long has stalled.
    static constexpr long DefaultStallSeconds = 10;

    Ftp();
    ~Ftp() override;
    Ftp(const Ftp&) = delete;
    Ftp& operator=(const Ftp&) = delete;

    // Remembers where and as whom to connect; the connection is opened by the first transfer.
    // The host is a name or dotted address; anything else is refused.
    void connectToHost(const QString& host, std::uint16_t port = DefaultPort);
    void login(const QString& user, const QString& password);
    // Time-outs of the TCP connects (control and data) and of a stalled transfer.
    void setTimeouts(long connectMillis, long stallSeconds);

    // Downloads the file in ASCII mode. A file longer than maxBytes is refused. A relative path
    // is taken from the login directory, an absolute one (leading '/') from the root.
    QByteArray get(const QString& path, qint64 maxBytes);
    // Uploads the local file in binary mode to the path (same rules as get). Reports
    // dataTransferProgress while it runs.
    void put(const QString& localFile, const QString& path);
    // Ends the session (QUIT); the next transfer connects again.
    void close();

    // Any thread: ends the transfer in progress and every later one with an FtpException.
    void abort();
    bool aborted() const { return m_aborted.load(); }

signals:
    void dataTransferProgress(qint64 done, qint64 total);

private:
    struct Session;

    void prepare(const QString& path);
    void perform(const QString& what);
    QByteArray url(const QString& path) const;

    std::unique_ptr<Session> m_session;
    QString m_host;
    std::uint16_t m_port = DefaultPort;
    QByteArray m_user;
    QByteArray m_password;
    long m_connectMillis = DefaultConnectTimeoutMillis;
    long m_stallSeconds = DefaultStallSeconds;
    std::atomic<bool> m_aborted{false};
    // Sockets libcurl opened, so abort() can shut them down from another thread.
    std::mutex m_socketsLock;
    std::set<int> m_sockets;
};

} // namespace quorva::ftp
