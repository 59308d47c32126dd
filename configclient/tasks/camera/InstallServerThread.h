#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

#include "configclient/tasks/camera/CameraShellThread.h"

namespace dolvane::tasks::camera {

// Installs the camera server on a smart camera: stops a running server, creates the server
// folder, uploads the server program, its FPGA file and the model's configuration over FTP,
// edits the start-up script for a permanent installation and starts the server. The local
// files lie below the client setting "serverdir".
class InstallServerThread : public CameraShellThread {
    Q_OBJECT

public:
    explicit InstallServerThread(CameraAccess access);
    ~InstallServerThread() override;

    // The model's configuration file below serverdir + "/config/", uploaded as "config.xml".
    void setConfigFile(const QString& fileName);
    QString configFile() const { return m_configFile; }
    // GUI thread, before start(): install into /ffx and the start-up script, or into /tmp.
    void setPermanent(bool permanent) { m_permanent = permanent; }
    bool permanent() const { return m_permanent; }

    // The failure of the last run, empty when it succeeded; read after finished().
    QString errorText() const { return m_errorText; }

    static QString serverDirectory();
    // The line the start-up script gets to start the server at boot.
    static QString startLine();

signals:
    void progress(float done, const QString& currentAction);

protected:
    void run() override;

private:
    void install();
    // "Could not find ..." for a missing local file.
    void checkLocalFiles() const;
    void uploadFiles(const QString& remoteDirectory);
    void step(float done, const QString& text);

    QStringList m_files;
    QString m_configFile;
    std::atomic<bool> m_permanent{false};
    QString m_errorText;
};

} // namespace dolvane::tasks::camera
