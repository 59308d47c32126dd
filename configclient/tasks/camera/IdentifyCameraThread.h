#pragma once

#include <QByteArray>
#include <QString>

#include "configclient/tasks/camera/CameraShellThread.h"

namespace dolvane::tasks::camera {

// Reads a smart camera's MAC address, hardware ID, firmware version and serial number: logs into
// its shell, has it write the values into ".caminfo" in the login directory, fetches that file
// over FTP and parses it. Runs once per install dialog.
class IdentifyCameraThread : public CameraShellThread {
    Q_OBJECT

public:
    // The identification file is a few short lines; anything longer is refused.
    static constexpr qint64 MaxInfoBytes = 4096;

    struct Info {
        QString mac;
        QString hardware;
        QString firmware;
        QString serial;
    };

    explicit IdentifyCameraThread(CameraAccess access);
    ~IdentifyCameraThread() override;

    // The failure of the last run, empty when it succeeded or was stopped; read after finished().
    QString errorText() const { return m_errorText; }

    // Values of the identification file: line n starts with the tag n (1 to 4). The MAC line is
    // exactly the tag and 17 characters; a missing, untagged or empty line gives an empty value.
    static Info parse(const QByteArray& data);

signals:
    void infoMAC(const QString& macID);
    void infoHW(const QString& hwID);
    void infoFW(const QString& fwID);
    void infoSerial(const QString& serialNr);

protected:
    void run() override;

private:
    QByteArray fetchInfo();

    QString m_errorText;
};

} // namespace dolvane::tasks::camera
