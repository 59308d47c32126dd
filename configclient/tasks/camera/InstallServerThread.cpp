/*
 * Installs the server on a camera from a worker thread. run() turns exceptions from install() into
 * m_errorText; install() checks the local files, stops the running server through a Telnet shell,
 * uploads the new files over FTP, adds the startup lines for a permanent installation and starts
 * the server. The shell stays open during the upload, since the commands after it use the same
 * session. setConfigFile() must have been called before the thread starts, or the run ends with an
 * error.
 */
#include "configclient/tasks/camera/InstallServerThread.h"

#include <QFileInfo>

#include "client/TelnetClient.h"
#include "configclient/SettingsKeys.h"
#include "platform/ftp/Ftp.h"
#include "vision/Exception.h"

namespace dolvane::tasks::camera {

namespace {

// The part after the last slash, or the whole text if there is none: "dir/quorva_server" gives
// "quorva_server".
QString fileName(const QString& path)
{
    return path.section('/', -1);
}

} // namespace

InstallServerThread::InstallServerThread(CameraAccess access) : CameraShellThread(std::move(access))
{
    const QString dir = serverDirectory();
    m_files << dir + "/quorva_server" << dir + "/tav_m4_neighbor.fpga";
}

InstallServerThread::~InstallServerThread()
{
    // Ends the thread while the members install() reads still exist.
    stop();
    wait();
}

QString InstallServerThread::serverDirectory()
{
    return SettingsKeys::serverDir.value();
}

// The line for the startup script. Its directory is fixed because the script is changed just for
// permanent installations, which go to /ffx; a change of that base in install() has to be made
// here too.
QString InstallServerThread::startLine()
{
    return "cd /ffx/quorva && ./quorva_server 1> /dev/null 2>&1 < /dev/null";
}

void InstallServerThread::setConfigFile(const QString& name)
{
    m_configFile = serverDirectory() + "/config/" + name;
}

void InstallServerThread::step(float done, const QString& text)
{
    emit progress(done, text);
}

// No quorva::Exception may leave run(), as nothing above it in the thread would catch it. An
// exception without text still gives a non-empty error, because an empty one means success to the
// reader.
void InstallServerThread::run()
{
    m_errorText.clear();
    try {
        install();
    } catch (const quorva::Exception& e) {
        m_errorText = QString::fromLatin1(e.what());
        if (m_errorText.isEmpty()) {
            m_errorText = tr("Unknown error.");
        }
    }
}

void InstallServerThread::install()
{
    if (m_configFile.isEmpty()) {
        throw quorva::Exception(tr("No configuration file has been specified.").toStdString());
    }
    // Before the camera is touched: a missing file leaves its server running as it was.
    checkLocalFiles();
    // Read once, so a setPermanent() call during the run cannot split the installation between the
    // two directories.
    const bool permanent = m_permanent.load();
    const QString base = permanent ? "/ffx" : "/tmp";
    const QString remote = base + "/quorva/";
    {
        quorva::com::client::TelnetClient telnet;
        Attachment attached(*this, &telnet, nullptr);
        auto command = [&telnet](const QString& line) {
            telnet.command(line.toLatin1().constData());
        };

        step(0.10f, tr("Connecting to camera"));
        connectShell(telnet);

        step(0.25f, tr("Stopping server"));
        // killall sends SIGTERM by default, which lets the server shut down by itself; what is
        // still running after five seconds is killed outright.
        command("killall quorva_server");
        pause(5000);
        command("killall -SIGKILL quorva_server");

        step(0.30f, tr("Creating Quorva directory"));
        command("cd " + base);
        // With -p an existing directory is no error, so installing over an earlier server works.
        command("mkdir -p quorva");

        step(0.35f, tr("Starting ftp server"));
        // Has to come before uploadFiles(), which connects to this FTP server.
        command("startftp");

        step(0.40f, tr("Uploading Quorva server"));
        uploadFiles(remote);

        if (permanent) {
            step(0.80f, tr("Updating startup script"));
            for (const QString& line : startupScriptLines(startLine())) {
                command(line);
            }
        }

        step(0.85f, tr("Starting server"));
        command("cd " + base + "/quorva");
        // An FTP upload does not carry over the execute permission, so it is set here before the
        // start.
        command("chmod u+x quorva_server");
        // nohup, the redirected streams and the & detach the server from this shell, which goes
        // away at the end of the block.
        command("nohup ./quorva_server 1> /dev/null 2>&1 < /dev/null &");
    }
    step(1.0f, tr("Server installed"));
}

void InstallServerThread::checkLocalFiles() const
{
    for (const QString& path : m_files) {
        if (!QFileInfo(path).isFile()) {
            throw quorva::Exception((tr("Could not find ") + fileName(path)).toStdString());
        }
    }
    if (!QFileInfo(m_configFile).isFile()) {
        throw quorva::Exception(tr("Could not find configuration file.").toStdString());
    }
}

void InstallServerThread::uploadFiles(const QString& remote)
{
    // Checked again: the files may have gone during the five seconds of stopping the server.
    checkLocalFiles();

    quorva::ftp::Ftp ftp;
    Attachment attached(*this, nullptr, &ftp);
    int lastPermille = -1;
    connect(
        &ftp, &quorva::ftp::Ftp::dataTransferProgress, &ftp,
        [this, &lastPermille](qint64 done, qint64 total) {
            // Without a known total there is no fraction to report, and zero would be a division
            // by zero.
            if (total <= 0) {
                return;
            }
            // A file's transfer covers the range 0.4 to 0.8 between the steps around the upload:
            // 50 of 200 bytes give 0.5, or 500 thousandths. The bar runs through this range anew
            // for each file.
            const float fraction =
                0.4f + 0.4f * static_cast<float>(done) / static_cast<float>(total);
            // The bar moves in thousandths; report each one once.
            const int permille = static_cast<int>(fraction * 1000.0f);
            if (permille != lastPermille) {
                lastPermille = permille;
                emit progress(fraction, tr("Uploading Quorva server..."));
            }
        },
        Qt::DirectConnection);
    ftp.connectToHost(access().address, access().ftpPort);
    ftp.login(access().login, access().password);
    for (const QString& path : m_files) {
        // Forgets the last value, so the next file's first report goes out even if it equals the
        // previous one.
        lastPermille = -1;
        ftp.put(path, remote + fileName(path));
    }
    lastPermille = -1;
    // The remote name is the same for each model, whatever the local configuration file is called.
    ftp.put(m_configFile, remote + "config.xml");
    ftp.close();
}

} // namespace dolvane::tasks::camera
