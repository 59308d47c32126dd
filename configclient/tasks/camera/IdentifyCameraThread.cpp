/*
 * Identifies a camera on a worker thread: run() calls fetchInfo(), which has the camera write its
 * values into one file over Telnet and then downloads that file over FTP, and parse() splits the
 * result by line. The four values then go out as signals, empty ones included, so a receiver also
 * learns what is missing. A failure sends no values and leaves its text in m_errorText.
 */
#include "configclient/tasks/camera/IdentifyCameraThread.h"

#include <QList>

#include "client/TelnetClient.h"
#include "platform/ftp/Ftp.h"
#include "vision/Exception.h"

namespace dolvane::tasks::camera {

IdentifyCameraThread::IdentifyCameraThread(CameraAccess access)
    : CameraShellThread(std::move(access))
{
}

IdentifyCameraThread::~IdentifyCameraThread()
{
    // run() uses members of this class, so the thread has to end before they are destroyed.
    stop();
    wait();
}

void IdentifyCameraThread::run()
{
    m_errorText.clear();
    QByteArray data;
    try {
        data = fetchInfo();
    } catch (const quorva::Exception& e) {
        m_errorText = QString::fromLatin1(e.what());
        if (m_errorText.isEmpty()) {
            m_errorText = tr("Could not get camera information file.");
        }
    }
    // Tested before the error text, because an exception caught above may be no more than the
    // result of the stop.
    if (stopped()) {
        // Stopped from outside: neither values nor an error.
        m_errorText.clear();
        return;
    }
    if (!m_errorText.isEmpty()) {
        return;
    }
    const Info info = parse(data);
    emit infoMAC(info.mac);
    emit infoHW(info.hardware);
    emit infoFW(info.firmware);
    emit infoSerial(info.serial);
}

QByteArray IdentifyCameraThread::fetchInfo()
{
    {
        quorva::com::client::TelnetClient telnet;
        Attachment attached(*this, &telnet, nullptr);
        connectShell(telnet);
        // echo -n puts the tag directly before the value on the same line. The first command
        // writes with > and so drops the contents of an earlier run; the other three append.
        for (const char* line : {"startftp", "echo -n \"1\" | cat - /proc/config/mac > .caminfo",
                                 "echo -n \"2\" | cat - /proc/config/hardware >> .caminfo",
                                 "echo -n \"3\" | cat - /proc/config/firmware >> .caminfo",
                                 "echo -n \"4\" | cat - /proc/config/serialnumber >> .caminfo"}) {
            telnet.command(line);
        }
    }
    quorva::ftp::Ftp ftp;
    Attachment attached(*this, nullptr, &ftp);
    ftp.connectToHost(access().address, access().ftpPort);
    ftp.login(access().login, access().password);
    QByteArray data = ftp.get(".caminfo", MaxInfoBytes);
    ftp.close();
    return data;
}

IdentifyCameraThread::Info IdentifyCameraThread::parse(const QByteArray& data)
{
    const QStringList lines = QString::fromLatin1(data).split('\n', Qt::KeepEmptyParts);
    auto value = [&lines](qsizetype index, QChar tag) {
        if (index >= lines.size()) {
            return QString();
        }
        const QString& line = lines[index];
        return line.size() > 1 && line[0] == tag ? line.mid(1) : QString();
    };
    Info info;
    // 18 is the tag plus 17 characters: "100:11:22:33:44:55" gives "00:11:22:33:44:55".
    if (!lines.isEmpty() && lines[0].size() == 18 && lines[0][0] == '1') {
        info.mac = lines[0].mid(1);
    }
    info.hardware = value(1, '2');
    info.firmware = value(2, '3');
    info.serial = value(3, '4');
    return info;
}

} // namespace dolvane::tasks::camera
