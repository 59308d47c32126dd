#include "configclient/tasks/camera/LocalServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace dolvane::tasks::camera {

namespace {

// The line the server prints once every port listens.
const QByteArray ReadyText = " started.";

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

LocalServer::LocalServer(QObject* parent) : QObject(parent), m_program(defaultProgram())
{
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(StopTimeoutMs);
    connect(&m_killTimer, &QTimer::timeout, this, [this] {
        if (isRunning()) {
            m_process->kill();
        }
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
    if (isRunning() && m_killTimer.isActive()) {
        // Still ending after a disconnect: let it go before a new one takes the ports.
        stopAndWait();
    }
    if (isRunning()) {
        return true;
    }
    m_process = std::make_unique<QProcess>();
    m_ready = false;
    m_lineTail.clear();
    // The server's log goes to its standard output; it is read and dropped here, apart from
    // looking for the line that says it serves.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &LocalServer::readOutput);
    connect(m_process.get(), &QProcess::finished, this, &LocalServer::processFinished);
    m_process->start(m_program, QStringList(), QIODevice::ReadWrite);
    if (!m_process->waitForStarted(StartTimeoutMs)) {
        m_process.reset();
        return false;
    }
    return true;
}

void LocalServer::readOutput()
{
    if (m_process == nullptr) {
        return;
    }
    const QByteArray bytes = m_lineTail + m_process->readAllStandardOutput();
    const qsizetype lastBreak = bytes.lastIndexOf('\n');
    if (!m_ready && bytes.left(lastBreak + 1).contains(ReadyText)) {
        m_ready = true;
        emit ready();
    }
    // Keep only a short unfinished line, so a long-running server's log never piles up here.
    m_lineTail = bytes.mid(lastBreak + 1).right(256);
}

void LocalServer::processFinished()
{
    m_killTimer.stop();
    if (!m_ready) {
        m_ready = true;
        emit ready();
    }
    emit stopped();
}

void LocalServer::stop()
{
    if (!isRunning()) {
        emit stopped();
        return;
    }
    m_process->terminate();
    m_killTimer.start();
}

void LocalServer::stopAndWait()
{
    m_killTimer.stop();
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
