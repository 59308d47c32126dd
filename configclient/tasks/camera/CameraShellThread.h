#pragma once

#include <QStringList>
#include <QThread>
#include <atomic>
#include <mutex>

#include "configclient/tasks/camera/CameraAccess.h"

namespace quorva::com::client {
class TelnetClient;
}
namespace quorva::ftp {
class Ftp;
}

namespace dolvane::tasks::camera {

// Base of the workers that drive the smart camera's shell over telnet and its FTP server.
// stop() may be called from any thread: it ends the worker's telnet and FTP work at once by
// shutting their sockets down, so a dialog can close within a bounded time without killing the
// thread. A stopped worker stays stopped.
class CameraShellThread : public QThread {
    Q_OBJECT

public:
    explicit CameraShellThread(CameraAccess access);
    // Stops the worker and waits for it.
    ~CameraShellThread() override;

    void stop();
    bool stopped() const { return m_stopped.load(); }

    // The start-up script edit in /ffx: the old script is kept as rcS.backup, and rcS is only
    // replaced by a complete filtered copy, so a failed backup copy never truncates it. A
    // non-empty startLine is appended to the new script.
    static QStringList startupScriptLines(const QString& startLine);

protected:
    // Makes the telnet client and FTP object of the running step reachable by stop().
    class Attachment {
    public:
        Attachment(CameraShellThread& thread, quorva::com::client::TelnetClient* telnet,
                   quorva::ftp::Ftp* ftp);
        ~Attachment();
        Attachment(const Attachment&) = delete;
        Attachment& operator=(const Attachment&) = delete;

    private:
        CameraShellThread& m_thread;
    };

    const CameraAccess& access() const { return m_access; }
    // Sleeps, in short slices; throws quorva::Exception once stopped.
    void pause(int millis);
    // Connects and logs into the camera's shell.
    void connectShell(quorva::com::client::TelnetClient& telnet);

private:
    const CameraAccess m_access;
    std::atomic<bool> m_stopped{false};
    std::mutex m_lock; // guards the two pointers against stop() from another thread
    quorva::com::client::TelnetClient* m_telnet = nullptr;
    quorva::ftp::Ftp* m_ftp = nullptr;
};

} // namespace dolvane::tasks::camera
