/*
 * Runs the removal as a fixed series of telnet commands on a worker thread, reports each stage
 * through progress, and lets run() turn the outcome into a done signal that carries the
 * exception's text on failure.
 */
#include "configclient/tasks/camera/UninstallServerThread.h"

#include "client/TelnetClient.h"
#include "vision/Exception.h"

namespace dolvane::tasks::camera {

UninstallServerThread::UninstallServerThread(CameraAccess access)
    : CameraShellThread(std::move(access))
{
}

UninstallServerThread::~UninstallServerThread()
{
    // The worker must have left run() before this part of the object is destroyed.
    stop();
    wait();
}

void UninstallServerThread::run()
{
    try {
        uninstall();
        emit done(false, QString());
    } catch (const quorva::Exception& e) {
        emit done(true, QString::fromLatin1(e.what()));
    }
}

void UninstallServerThread::uninstall()
{
    {
        quorva::com::client::TelnetClient telnet;
        Attachment attached(*this, &telnet, nullptr);
        auto command = [&telnet](const QString& line) {
            telnet.command(line.toLatin1().constData());
        };

        emit progress(0.2f, "Connecting to camera");
        connectShell(telnet);

        emit progress(0.4f, "Stopping server");
        command("killall quorva_server");
        // The plain killall lets the server end by itself; whatever still runs after the pause is
        // killed outright before its files go.
        pause(3000);
        command("killall -SIGKILL quorva_server");

        emit progress(0.6f, "Removing files");
        command("rm -r /ffx/quorva");
        command("rm -r /tmp/quorva");

        emit progress(0.8f, "Updating startup script");
        for (const QString& line : startupScriptLines(QString())) {
            command(line);
        }
    }
    emit progress(1.0f, "Server uninstalled");
}

} // namespace dolvane::tasks::camera
