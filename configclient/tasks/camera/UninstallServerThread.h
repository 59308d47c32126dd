#pragma once

#include <QString>

#include "configclient/tasks/camera/CameraShellThread.h"

namespace dolvane::tasks::camera {

// Removes the camera server from a smart camera over one telnet connection: stops it, deletes
// both server folders and takes it out of the start-up script. Command failures on the camera
// (nothing installed) do not stop the removal.
class UninstallServerThread : public CameraShellThread {
    Q_OBJECT

public:
    explicit UninstallServerThread(CameraAccess access);
    ~UninstallServerThread() override;

signals:
    void progress(float done, const QString& currentAction);
    void done(bool error, const QString& errorText);

protected:
    void run() override;

private:
    void uninstall();
};

} // namespace dolvane::tasks::camera
