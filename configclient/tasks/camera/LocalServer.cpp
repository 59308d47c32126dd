#include "configclient/tasks/camera/LocalServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "client/Client.h"

namespace dolvane::tasks::camera {

namespace {

// The line the server prints once it has started.
const QByteArray ReadyText = " started.";
// The start of the line with which the server gives up starting, on its standard error.
const QByteArray ErrorPrefix = "Error: ";
// An unfinished line is kept up to this length, so a long-running server's output never piles
// up here.
constexpr qsizetype MaxLineBytes = 1024;

// Splits the complete lines off the front of the buffer.
QList<QByteArray> takeLines(QByteArray& buffer)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n', start)) {
        lines << buffer.mid(start, end - start);
        start = end + 1;
    }
    buffer = buffer.mid(start).right(MaxLineBytes);
    return lines;
}

} // namespace

QString LocalServer::defaultProgram()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("quorva_server");
    if (QFileInfo(beside).isExecutable()) {
        return QFileInfo(beside).absoluteFilePath();
    }
#ifdef QUORVA_BUILD_SERVER_PROGRAM
    return QStringLiteral(QUORVA_BUILD_SERVER_PROGRAM);
#else
    return QFileInfo(beside).absoluteFilePath();
#endif
}

bool LocalServer::isListening(std::uint16_t port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (probe == -1) {
        return false;
    }
    // With address reuse only a listening socket keeps the port from being bound.
    const int on = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool taken =
        ::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
        errno == EADDRINUSE;
    ::close(probe);
    return taken;
}

LocalServer::LocalServer(QObject* parent)
    : QObject(parent), m_program(defaultProgram()), m_port(quorva::com::client::Client::DefaultPort)
{
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(StopTimeoutMs);
    connect(&m_killTimer, &QTimer::timeout, this, [this] {
        if (isRunning()) {
            m_process->kill();
        }
    });
    m_listenTimer.setInterval(ListenPollMs);
    connect(&m_listenTimer, &QTimer::timeout, this, &LocalServer::pollListening);
    m_readyTimer.setSingleShot(true);
    m_readyTimer.setInterval(ReadyTimeoutMs);
    connect(&m_readyTimer, &QTimer::timeout, this, [this] {
        fail(tr("The camera server did not start serving within %1 s.").arg(ReadyTimeoutMs / 1000));
    });
}

LocalServer::~LocalServer()
{
    stopAndWait();
}

bool LocalServer::isRunning() const
{
    return m_process != nullptr && m_process->state() != QProcess::NotRunning;
}

bool LocalServer::start()
{
    if (isRunning()) {
        return true;
    }
    m_process = std::make_unique<QProcess>();
    m_announced = false;
    m_ready = false;
    m_failed = false;
    m_outputTail.clear();
    m_errorTail.clear();
    // No window of its own: it would lie over this program's window, and closing it would
    // end the server under the connection. Its log is shown in the server log window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    m_process->setProcessEnvironment(environment);
    // The log goes to standard output and is dropped here, apart from the line that says the
    // server has started; a failed start is told on standard error.
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &LocalServer::readOutput);
    connect(m_process.get(), &QProcess::readyReadStandardError, this, &LocalServer::readErrors);
    connect(m_process.get(), &QProcess::finished, this, &LocalServer::processFinished);
    m_process->start(m_program, QStringList(), QIODevice::ReadWrite);
    if (!m_process->waitForStarted(StartTimeoutMs)) {
        m_process->disconnect(this);
        m_process.reset();
        return false;
    }
    m_readyTimer.start();
    return true;
}

void LocalServer::readOutput()
{
    if (m_process == nullptr) {
        return;
    }
    m_outputTail += m_process->readAllStandardOutput();
    for (const QByteArray& line : takeLines(m_outputTail)) {
        if (!m_announced && line.contains(ReadyText)) {
            m_announced = true;
            // The configuration port may open a moment after the line.
            m_listenTimer.start();
            pollListening();
        }
    }
}

void LocalServer::readErrors()
{
    if (m_process == nullptr) {
        return;
    }
    m_errorTail += m_process->readAllStandardError();
    for (const QByteArray& line : takeLines(m_errorTail)) {
        if (line.startsWith(ErrorPrefix)) {
            fail(QString::fromLocal8Bit(line.mid(ErrorPrefix.size())).trimmed());
        }
    }
}

void LocalServer::pollListening()
{
    if (m_ready || m_failed || !isRunning()) {
        m_listenTimer.stop();
        return;
    }
    if (isListening(m_port)) {
        m_listenTimer.stop();
        m_readyTimer.stop();
        m_ready = true;
        emit ready();
    }
}

void LocalServer::fail(const QString& reason)
{
    m_listenTimer.stop();
    m_readyTimer.stop();
    if (m_ready || m_failed) {
        return;
    }
    m_failed = true;
    if (isRunning()) {
        stop();
    }
    emit failed(reason);
}

void LocalServer::processFinished(int exitCode, QProcess::ExitStatus status)
{
    m_killTimer.stop();
    // A last "Error: " line without its line end.
    if (m_process != nullptr) {
        m_errorTail += m_process->readAllStandardError() + '\n';
        readErrors();
    }
    if (status == QProcess::CrashExit) {
        fail(tr("The camera server program ended unexpectedly."));
    } else {
        fail(tr("The camera server program ended with exit code %1.").arg(exitCode));
    }
    m_ready = false;
    emit stopped();
}

void LocalServer::stop()
{
    if (!isRunning()) {
        emit stopped();
        return;
    }
    m_listenTimer.stop();
    m_readyTimer.stop();
    m_process->terminate();
    m_killTimer.start();
}

void LocalServer::stopAndWait()
{
    m_killTimer.stop();
    m_listenTimer.stop();
    m_readyTimer.stop();
    if (!isRunning()) {
        return;
    }
    m_process->terminate();
    if (!m_process->waitForFinished(StopTimeoutMs)) {
        m_process->kill();
        m_process->waitForFinished(StopTimeoutMs);
    }
}

} // namespace dolvane::tasks::camera
