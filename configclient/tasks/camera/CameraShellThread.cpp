/*
 * Lets another thread break off blocking network work in a worker. A step registers its telnet and
 * FTP objects through an Attachment, and stop() sets m_stopped and shuts down whatever is
 * registered; both work under m_lock, so a stop is not lost whichever comes first. Between network
 * calls pause() polls the same flag and leaves by exception.
 */
#include "configclient/tasks/camera/CameraShellThread.h"

#include <chrono>
#include <thread>

#include "client/TelnetClient.h"
#include "platform/ftp/Ftp.h"
#include "vision/Exception.h"

namespace dolvane::tasks::camera {

CameraShellThread::CameraShellThread(CameraAccess access) : m_access(std::move(access)) {}

CameraShellThread::~CameraShellThread()
{
    stop();
    wait();
}

void CameraShellThread::stop()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopped.store(true);
    if (m_telnet != nullptr) {
        m_telnet->stop();
    }
    if (m_ftp != nullptr) {
        m_ftp->abort();
    }
}

CameraShellThread::Attachment::Attachment(CameraShellThread& thread,
                                          quorva::com::client::TelnetClient* telnet,
                                          quorva::ftp::Ftp* ftp)
    : m_thread(thread)
{
    std::lock_guard<std::mutex> guard(thread.m_lock);
    thread.m_telnet = telnet;
    thread.m_ftp = ftp;
    // A stop() that came before this registration found null pointers, so its effect is made up
    // here.
    if (thread.m_stopped.load()) {
        if (telnet != nullptr) {
            telnet->stop();
        }
        if (ftp != nullptr) {
            ftp->abort();
        }
    }
}

CameraShellThread::Attachment::~Attachment()
{
    // Waits out a stop() in progress. The attached objects have to outlive the Attachment, so
    // declare them before it.
    std::lock_guard<std::mutex> guard(m_thread.m_lock);
    m_thread.m_telnet = nullptr;
    m_thread.m_ftp = nullptr;
}

void CameraShellThread::pause(int millis)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (std::chrono::steady_clock::now() < end) {
        if (stopped()) {
            throw quorva::Exception("Stopped.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void CameraShellThread::connectShell(quorva::com::client::TelnetClient& telnet)
{
    telnet.connect(m_access.address.toLatin1().constData(), m_access.login.toLatin1().constData(),
                   m_access.password.toLatin1().constData(), m_access.telnetPort);
}

QStringList CameraShellThread::startupScriptLines(const QString& startLine)
{
    // Removing rcS.new first means that its presence later proves cp succeeded in this run. grep
    // drops the lines naming quorva, so a start line containing that word is replaced, not
    // repeated, by the next edit. startLine is put in single quotes and must contain none itself.
    QStringList lines{"cd /ffx", "rm -f rcS.new",
                      "cp rcS rcS.backup && grep -v quorva rcS.backup > rcS.new"};
    if (!startLine.isEmpty()) {
        lines << "test -f rcS.new && echo '" + startLine + "' >> rcS.new";
    }
    lines << "test -f rcS.new && mv rcS.new rcS";
    return lines;
}

} // namespace dolvane::tasks::camera
