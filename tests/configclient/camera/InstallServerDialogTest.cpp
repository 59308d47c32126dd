/*
 * Drives the install dialog end to end against a simulated camera that runs inside the test
 * process and records shell lines, uploads and running programs. Each test builds a Setup, opens
 * the dialog on it, waits for the identification to settle and, where installation is the subject,
 * clicks Install and waits for a message box or for the finished signal. Message boxes land in the
 * scripted prompter, so their kind, title and text can be compared. Faults meant for the
 * installation are switched on after the identification has enabled Install, because both phases
 * use the same camera.
 */
#include "configclient/tasks/camera/InstallServerDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "client/Client.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/camera/SimulatedCamera.h"
#include "tests/support/gui/FileContents.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::tasks::camera::CameraAccess;
using dolvane::tasks::camera::InstallServerDialog;
using dolvane::tasks::camera::InstallServerThread;
using quorva::com::client::Client;
using quorva::test::SimulatedCamera;

namespace {

// Has to match the text echoed into rcS.new in installLines() character for character: the
// permanent installation test expects it as the last line of the new startup script.
const char* const StartLine = "cd /ffx/quorva && ./quorva_server 1> /dev/null 2>&1 < /dev/null";
// The middle line mentions quorva and stands between two unrelated ones. That shows that an
// installation drops just the old start line and keeps the others in their order.
const char* const OldScript = "mount -a\n/ffx/quorva/quorva_server &\nifup eth0\n";

// Builds 300,000 bytes in which i * 13 repeats every 256 bytes and i / 256 shifts each following
// block by one: byte 0 is 0, byte 256 is (3328 + 1) & 0xff = 1. A lost, repeated or swapped block
// therefore shows up in the comparison with the upload, and values such as NUL, CR and LF occur
// throughout.
QByteArray serverProgram()
{
    QByteArray bytes;
    for (int i = 0; i < 300'000; ++i) {
        bytes.append(static_cast<char>((i * 13 + i / 256) & 0xff));
    }
    return bytes;
}

// A camera with the four identification files and a server folder with the three local files.
struct Setup {
    // The default hardware text belongs to a camera whose configuration file is created below, so
    // a plain Setup leads to an enabled Install button. Without the serial number the other three
    // identification files still exist, which gives the verdict about incomplete information.
    explicit Setup(const std::string& hardware = "TAVR-K-M4D\n", bool withSerial = true)
        : camera("root", "secret")
    {
        camera.setFile("/proc/config/mac", "00:0a:0b:0c:0d:0e\n");
        camera.setFile("/proc/config/hardware", hardware);
        camera.setFile("/proc/config/firmware", "2.1.0\n");
        if (withSerial) {
            camera.setFile("/proc/config/serialnumber", "S-4711\n");
        }
        camera.setFile("/ffx/rcS", OldScript);
        // The server folder travels through the application settings and not through an argument,
        // so this has to be set before an installation starts. Each new Setup overwrites the value
        // with its own temporary folder.
        QSettings().setValue("serverdir", dir.path());
        write("quorva_server", serverProgram());
        // The length is given because the content has a NUL after four bytes; without it the array
        // would end at "FPGA". The CR LF pair would be altered by a transfer in text mode, which
        // the upload comparison would reveal.
        write("tav_m4_neighbor.fpga", QByteArray("FPGA\0\r\nbits", 11));
        QVERIFY(QDir(dir.path()).mkdir("config"));
        write("config/tavr-k-m4d.cfg", "<config model=\"m4d\"/>\n");
        write("config/tavr-k-m6d-lx.cfg", "<config model=\"m6d\"/>\n");
    }

    void write(const QString& name, const QByteArray& content)
    {
        quorva::test::writeFile(dir.path() + "/" + name, content);
    }

    // User and password repeat what the camera was constructed with. The telnet and FTP ports are
    // asked from the running camera, while serverPort is the one the client connects to after an
    // installation.
    CameraAccess access() const
    {
        return CameraAccess{"127.0.0.1",         "root",           "secret",
                            camera.telnetPort(), camera.ftpPort(), serverPort};
    }

    SimulatedCamera camera;
    QTemporaryDir dir;
    // Where the camera's server would listen once installed: nothing listens there unless a
    // test starts a server on it.
    std::uint16_t serverPort = quorva::test::closedPort();
    // The dialog is handed this client, so a Setup has to be declared before the dialog in each
    // test and thereby outlive it.
    Client client;
};

// A missing label yields a text of its own instead of a null dereference, so a renamed label fails
// a comparison with a readable message.
QString text(const QDialog& dialog, const char* name)
{
    const auto* label = dialog.findChild<QLabel*>(name);
    return label != nullptr ? label->text() : QString("missing label");
}

QPushButton* installButton(const QDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
}

// Waits until the identification has reached its verdict (or error).
bool identified(const QDialog& dialog)
{
    return !text(dialog, "statusLabel").contains("Identifying");
}

std::vector<std::string> identificationLines()
{
    return {"startftp", "echo -n \"1\" | cat - /proc/config/mac > .caminfo",
            "echo -n \"2\" | cat - /proc/config/hardware >> .caminfo",
            "echo -n \"3\" | cat - /proc/config/firmware >> .caminfo",
            "echo -n \"4\" | cat - /proc/config/serialnumber >> .caminfo"};
}

// The shell lines of one installation, in order: the running server is stopped, the target folder
// is made, and only then is FTP started for the uploads. A permanent installation works below /ffx
// and edits the startup script as well; the other kind works below /tmp and leaves that script
// alone.
std::vector<std::string> installLines(bool permanent)
{
    const std::string base = permanent ? "/ffx" : "/tmp";
    std::vector<std::string> lines{"killall quorva_server", "killall -SIGKILL quorva_server",
                                   "cd " + base, "mkdir -p quorva", "startftp"};
    // The new script is built beside the old one and moved over it last. Removing rcS.new first
    // matters because the later steps test for that file: a leftover would pass the test even
    // after a failed copy. If cp fails, && skips grep, rcS.new does not appear, and both the echo
    // and the mv do nothing.
    if (permanent) {
        for (const char* line :
             {"cd /ffx", "rm -f rcS.new",
              "cp rcS rcS.backup && grep -v quorva rcS.backup > rcS.new",
              "test -f rcS.new && echo '"
              "cd /ffx/quorva && ./quorva_server 1> /dev/null 2>&1 < /dev/null' >> rcS.new",
              "test -f rcS.new && mv rcS.new rcS"}) {
            lines.emplace_back(line);
        }
    }
    // The program needs its execute bit before it can be started, and the start comes last. nohup,
    // the redirections and the trailing & detach it from the telnet session, so it can go on after
    // the logout.
    lines.push_back("cd " + base + "/quorva");
    lines.emplace_back("chmod u+x quorva_server");
    lines.emplace_back("nohup ./quorva_server 1> /dev/null 2>&1 < /dev/null &");
    return lines;
}

std::string join(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& line : lines) {
        all += line + "\n";
    }
    return all;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot with the same name before that suffix. The two names have to be changed together.
class InstallServerDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheVerdictOnTheIdentifiedCamera_data();
    void showsTheVerdictOnTheIdentifiedCamera();
    void identificationErrorShowsNoCameraFound();
    void identificationThatNeverEndsIsStoppedAfterTheDiscoveryTime();
    void installsWithTheExactCommandsAndFiles_data();
    void installsWithTheExactCommandsAndFiles();
    void failedBackupCopyLeavesTheStartupScriptIntact();
    void failureIsShownAndInstallCanRunAgain_data();
    void failureIsShownAndInstallCanRunAgain();
    void connectsAfterInstallationInsideTheDialog();
    void closingDuringTheUploadEndsTheInstallation();
};

void InstallServerDialogTest::showsTheVerdictOnTheIdentifiedCamera_data()
{
    QTest::addColumn<QString>("hardware");
    QTest::addColumn<bool>("withSerial");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("result");
    // The test only asks whether this is empty: a name means that Install and the permanent check
    // box are enabled, an empty text means that they stay disabled.
    QTest::addColumn<QString>("configFile");
    QTest::newRow("supported") << "TAVR-K-M4D\n"
                               << true << "<b>Found camera TAVR-K-M4D.</b>"
                               << "This smart camera is supported by Quorva."
                               << "tavr-k-m4d.cfg";
    // The model name is taken from the family word onwards, so "Board " is left out of the status.
    // Text after the model is kept, which is why the "rev2" row below finds no matching
    // configuration.
    QTest::newRow("model behind other text") << "Board TAVR-K-M6D-LX\n"
                                             << true << "<b>Found camera TAVR-K-M6D-LX.</b>"
                                             << "This smart camera is supported by Quorva."
                                             << "tavr-k-m6d-lx.cfg";
    QTest::newRow("serial number missing")
        << "TAVR-K-M4D\n"
        << false << "<b>Found camera TAVR-K-M4D.</b>"
        << "Some information could not be gathered, but the smart camera seems to be supported "
           "by Quorva."
        << "tavr-k-m4d.cfg";
    QTest::newRow("text behind the model") << "TAVR-K-M4D rev2\n"
                                           << true << "<b>Found camera TAVR-K-M4D rev2.</b>"
                                           << "This smart camera is <b>not</b> supported by Quorva."
                                           << "";
    QTest::newRow("other case, no family word")
        << "tavr-k-m4d\n"
        << true << "<b>Found camera : tavr-k-m4d.</b>"
        << "This smart camera is <b>not</b> supported by Quorva."
        << "";
    // The status starts at TAVR, so the leading <i> is absent and the rest is escaped: </i>
    // becomes &lt;/i&gt; and &amp; becomes &amp;amp;. The labels show rich text, so unescaped
    // camera data would be taken as markup.
    QTest::newRow("markup is shown literally")
        << "<i>TAVR</i>&amp;\n"
        << true << "<b>Found camera TAVR&lt;/i&gt;&amp;amp;.</b>"
        << "This smart camera is <b>not</b> supported by Quorva."
        << "";
    QTest::newRow("no identification file")
        << "-" << true << "<b>No camera found.</b>"
        << "No camera could be found, using the specified address and login/password."
        << "";
}

void InstallServerDialogTest::showsTheVerdictOnTheIdentifiedCamera()
{
    QFETCH(QString, hardware);
    QFETCH(bool, withSerial);
    QFETCH(QString, status);
    QFETCH(QString, result);
    QFETCH(QString, configFile);
    quorva::test::ScopedPrompter prompter;
    Setup setup(hardware.toStdString(), withSerial);
    // "-" is a marker and not a hardware text: all four identification files are removed,
    // including the one Setup has just written with that content. This has to happen before the
    // dialog opens.
    if (hardware == "-") {
        for (const char* name : {"mac", "hardware", "firmware", "serialnumber"}) {
            setup.camera.removeFile(std::string("/proc/config/") + name);
        }
    }
    InstallServerDialog dialog(setup.access(), setup.client);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(identified(dialog), 20'000);
    QCOMPARE(text(dialog, "statusLabel"), status);
    QCOMPARE(text(dialog, "resultTextLabel"), result);
    QCOMPARE(installButton(dialog)->isEnabled(), !configFile.isEmpty());
    QCOMPARE(dialog.findChild<QCheckBox*>("permanentCheckBox")->isEnabled(), !configFile.isEmpty());
    // Even when no camera is found, a completed identification reports in the labels alone. A
    // message box belongs to an identification that failed with an error, as the next test shows.
    QVERIFY(prompter->prompts.isEmpty());
    if (hardware.contains('<')) {
        QCOMPARE(text(dialog, "hardwareValue"), QString(": &lt;i&gt;TAVR&lt;/i&gt;&amp;amp;"));
    }
    if (!withSerial) {
        QCOMPARE(text(dialog, "serialValue"), QString(": <b>not found</b>"));
    }
}

void InstallServerDialogTest::identificationErrorShowsNoCameraFound()
{
    quorva::test::ScopedPrompter prompter;
    Setup setup;
    // Telnet still accepts the login, so the identification lines can run and the failure comes
    // when .caminfo is fetched over FTP.
    setup.camera.setFtpRefusesLogin(true);
    InstallServerDialog dialog(setup.access(), setup.client);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(!prompter->prompts.isEmpty(), 20'000);
    QCOMPARE(prompter->prompts[0].kind, QString("critical"));
    QCOMPARE(prompter->prompts[0].title, QString("Error"));
    QVERIFY2(prompter->prompts[0].text.contains("Downloading .caminfo failed"),
             qPrintable(prompter->prompts[0].text));
    QCOMPARE(text(dialog, "statusLabel"), QString("<b>No camera found.</b>"));
    QVERIFY(!installButton(dialog)->isEnabled());
}

void InstallServerDialogTest::identificationThatNeverEndsIsStoppedAfterTheDiscoveryTime()
{
    quorva::test::ScopedPrompter prompter;
    Setup setup;
    setup.camera.setStallTransfers(true);
    InstallServerDialog dialog(setup.access(), setup.client);
    dialog.show();
    // The limit is the dialog's own discovery time plus ten seconds of slack, so it follows when
    // that constant changes. Running out of time gives the same labels as finding no camera, and
    // no message box.
    QTRY_VERIFY_WITH_TIMEOUT(identified(dialog),
                             InstallServerDialog::DiscoveryTimeoutMillis + 10'000);
    QCOMPARE(text(dialog, "statusLabel"), QString("<b>No camera found.</b>"));
    QCOMPARE(text(dialog, "resultTextLabel"),
             QString("No camera could be found, using the specified address and login/password."));
    QVERIFY(prompter->prompts.isEmpty());
}

void InstallServerDialogTest::installsWithTheExactCommandsAndFiles_data()
{
    QTest::addColumn<bool>("permanent");
    QTest::newRow("permanent") << true;
    QTest::newRow("for one run") << false;
}

void InstallServerDialogTest::installsWithTheExactCommandsAndFiles()
{
    QFETCH(bool, permanent);
    quorva::test::ScopedPrompter prompter;
    Setup setup;
    InstallServerDialog dialog(setup.access(), setup.client);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(installButton(dialog)->isEnabled(), 20'000);
    dialog.findChild<QCheckBox*>("permanentCheckBox")->setChecked(permanent);
    // Nothing listens on serverPort in this test, so a connect after the installation would add an
    // error box and keep the dialog open.
    dialog.findChild<QCheckBox*>("connectAfterCheckBox")->setChecked(false);
    QTest::mouseClick(installButton(dialog), Qt::LeftButton);
    // Checked straight after the click, without letting events run in between: the button has to
    // be disabled by the click itself, or a second click could start an overlapping installation.
    QVERIFY(!installButton(dialog)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60'000);
    QCOMPARE(finished[0][0].toInt(), int(QDialog::Accepted));
    QCOMPARE(prompter->lines(),
             QStringList({"information: Installation successful: The server has been installed "
                          "on the camera."}));

    // The camera logs the lines of both phases in one list, so the identification comes first in
    // the expected text. Joining the lines into one string makes a mismatch print both texts.
    std::vector<std::string> expected = identificationLines();
    for (const auto& line : installLines(permanent)) {
        expected.push_back(line);
    }
    QCOMPARE(QString::fromStdString(join(setup.camera.commandLines())),
             QString::fromStdString(join(expected)));

    // The order of the uploads is part of the expectation: program, FPGA file, configuration. The
    // configuration is chosen by model, here tavr-k-m4d.cfg, but always arrives under the fixed
    // name config.xml.
    const std::string folder = permanent ? "/ffx/quorva/" : "/tmp/quorva/";
    const auto uploads = setup.camera.uploads();
    QCOMPARE(uploads.size(), std::size_t(3));
    QCOMPARE(QString::fromStdString(uploads[0].path),
             QString::fromStdString(folder + "quorva_server"));
    QVERIFY(uploads[0].data == serverProgram().toStdString());
    QCOMPARE(QString::fromStdString(uploads[1].path),
             QString::fromStdString(folder + "tav_m4_neighbor.fpga"));
    QVERIFY(uploads[1].data == std::string("FPGA\0\r\nbits", 11));
    QCOMPARE(QString::fromStdString(uploads[2].path),
             QString::fromStdString(folder + "config.xml"));
    QCOMPARE(QString::fromStdString(uploads[2].data), QString("<config model=\"m4d\"/>\n"));
    QVERIFY(setup.camera.runningPrograms().count("quorva_server") == 1);

    // The backup holds the script as it was. In the new script "mount -a" and "ifup eth0" remain,
    // the old quorva line is gone, and the new start line follows at the end, after the network
    // has been brought up.
    if (permanent) {
        QCOMPARE(QString::fromStdString(setup.camera.file("/ffx/rcS.backup")), QString(OldScript));
        QCOMPARE(QString::fromStdString(setup.camera.file("/ffx/rcS")),
                 QString("mount -a\nifup eth0\n") + StartLine + "\n");
    } else {
        QCOMPARE(QString::fromStdString(setup.camera.file("/ffx/rcS")), QString(OldScript));
        QVERIFY(!setup.camera.hasFile("/ffx/rcS.backup"));
    }
}

void InstallServerDialogTest::failedBackupCopyLeavesTheStartupScriptIntact()
{
    quorva::test::ScopedPrompter prompter;
    Setup setup;
    // The older backup gives grep something to read even though the copy fails. Were the commands
    // not joined with &&, rcS.new would be built from this outdated text and would then replace
    // the startup script.
    setup.camera.setFile("/ffx/rcS.backup", "an older backup\n");
    setup.camera.setCopyFails(true);
    InstallServerDialog dialog(setup.access(), setup.client);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(installButton(dialog)->isEnabled(), 20'000);
    dialog.findChild<QCheckBox*>("connectAfterCheckBox")->setChecked(false);
    QTest::mouseClick(installButton(dialog), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60'000);
    QCOMPARE(QString::fromStdString(setup.camera.file("/ffx/rcS")), QString(OldScript));
    QVERIFY(!setup.camera.hasFile("/ffx/rcS.new"));
}

void InstallServerDialogTest::failureIsShownAndInstallCanRunAgain_data()
{
    // A fault is either a keyword that the test turns into a camera setting or the path of a file
    // below the server folder, which the test moves away. The expected text is a part of the error
    // message.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << "password"
                                    << "";
    QTest::newRow("FTP login refused") << "ftp login"
                                       << "Uploading quorva_server failed";
    QTest::newRow("FTP server not answering") << "ftp silent"
                                              << "Uploading quorva_server failed";
    QTest::newRow("stalled transfer") << "stall"
                                      << "Uploading quorva_server failed";
    QTest::newRow("FPGA file missing") << "tav_m4_neighbor.fpga"
                                       << "Could not find tav_m4_neighbor.fpga";
    QTest::newRow("server program missing") << "quorva_server"
                                            << "Could not find quorva_server";
    QTest::newRow("configuration file missing") << "config/tavr-k-m4d.cfg"
                                                << "Could not find configuration file.";
}

void InstallServerDialogTest::failureIsShownAndInstallCanRunAgain()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    quorva::test::ScopedPrompter prompter;
    Setup setup;
    InstallServerDialog dialog(setup.access(), setup.client);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(installButton(dialog)->isEnabled(), 20'000);
    dialog.findChild<QCheckBox*>("permanentCheckBox")->setChecked(false);
    dialog.findChild<QCheckBox*>("connectAfterCheckBox")->setChecked(false);

    // Tells file faults from keyword faults: "stall" names nothing in the server folder,
    // "quorva_server" does. It has to be read before the rename below, after which the file would
    // no longer be found.
    const bool missingFile = QFile::exists(setup.dir.path() + "/" + fault);
    const QString missing = setup.dir.path() + "/" + fault;
    // The dialog still holds the old password from its identification, so the next login with it
    // is refused.
    if (fault == "password") {
        setup.camera.setPassword("changed");
    }
    setup.camera.setFtpRefusesLogin(fault == "ftp login");
    setup.camera.setFtpDisabled(fault == "ftp silent");
    setup.camera.setStallTransfers(fault == "stall");
    if (missingFile) {
        QVERIFY(QFile::rename(missing, missing + ".away"));
    }
    QTest::mouseClick(installButton(dialog), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!prompter->prompts.isEmpty(), 60'000);
    QCOMPARE(prompter->prompts[0].kind, QString("critical"));
    // For the wrong password the expected part is empty, and every text contains the empty text.
    // The second condition makes sure that some message is shown in that case.
    QVERIFY2(prompter->prompts[0].text.contains(expected) && !prompter->prompts[0].text.isEmpty(),
             qPrintable(prompter->prompts[0].text));
    // The password from CameraAccess must not turn up in a message shown to the user.
    QVERIFY(!prompter->prompts[0].text.contains("secret"));
    QVERIFY(finished.isEmpty());
    QVERIFY(installButton(dialog)->isEnabled());
    QVERIFY(dialog.findChild<QDialogButtonBox*>("buttonBox")
                ->button(QDialogButtonBox::Cancel)
                ->isEnabled());
    if (missingFile) {
        // Found before anything reached the camera: its server still runs as it did.
        QCOMPARE(QString::fromStdString(join(setup.camera.commandLines())),
                 QString::fromStdString(join(identificationLines())));
        QCOMPARE(setup.camera.logins(), 1);
        QVERIFY(setup.camera.uploads().empty());
    }

    // The fault mended, a second Install goes through.
    setup.camera.setPassword("secret");
    // Each fault is cleared whichever row is running. The dialog stays the same one, so this also
    // shows that a failed attempt leaves nothing behind that blocks the next.
    setup.camera.setFtpRefusesLogin(false);
    setup.camera.setFtpDisabled(false);
    setup.camera.setStallTransfers(false);
    if (missingFile) {
        QVERIFY(QFile::rename(missing + ".away", missing));
    }
    // Drops the error of the first attempt, so the comparison below covers the messages of the
    // second attempt alone.
    prompter->clear();
    QTest::mouseClick(installButton(dialog), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60'000);
    QCOMPARE(prompter->lines(),
             QStringList({"information: Installation successful: The server has been installed "
                          "on the camera."}));
    QVERIFY(setup.camera.hasFile("/tmp/quorva/config.xml"));
}

void InstallServerDialogTest::connectsAfterInstallationInsideTheDialog()
{
    quorva::test::ScopedPrompter prompter;
    Setup setup;
    InstallServerDialog dialog(setup.access(), setup.client);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // The connect runs inside the dialog: the client is connected when the dialog closes.
    std::int32_t stateAtClose = -1;
    // The state is taken while the signal is being delivered. Reading it after the wait could also
    // pass when the connection was made only after the dialog had closed.
    QObject::connect(&dialog, &QDialog::finished,
                     [&stateAtClose, &setup] { stateAtClose = setup.client.state(); });
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(installButton(dialog)->isEnabled(), 20'000);
    dialog.findChild<QCheckBox*>("permanentCheckBox")->setChecked(false);
    QVERIFY(dialog.findChild<QCheckBox*>("connectAfterCheckBox")->isChecked());
    // No camera server listens yet: the connect is refused.
    QTest::mouseClick(installButton(dialog), Qt::LeftButton);
    // Two boxes are expected from one click: the success of the installation, then the failed
    // connect. A failed connect does not undo the installation, but it keeps the dialog open for
    // another try.
    QTRY_COMPARE_WITH_TIMEOUT(prompter->prompts.size(), qsizetype(2), 60'000);
    QCOMPARE(prompter->prompts[0].title, QString("Installation successful"));
    QCOMPARE(prompter->prompts[1].kind, QString("critical"));
    QCOMPARE(prompter->prompts[1].title, QString("Error"));
    QVERIFY2(prompter->prompts[1].text.startsWith("Connecting to host failed."),
             qPrintable(prompter->prompts[1].text));
    QVERIFY(finished.isEmpty());
    QVERIFY(installButton(dialog)->isEnabled());
    QVERIFY(!dialog.findChild<QProgressDialog*>("progressDialog")->isVisible());
    QCOMPARE(setup.client.state(), Client::Disconnected);

    // The camera's server now listens: Install again installs and connects.
    dolvane::test::InProcessServer server(setup.serverPort);
    prompter->clear();
    QTest::mouseClick(installButton(dialog), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60'000);
    QCOMPARE(finished[0][0].toInt(), int(QDialog::Accepted));
    QCOMPARE(stateAtClose, Client::Connected);
    QCOMPARE(prompter->lines(),
             QStringList({"information: Installation successful: The server has been installed "
                          "on the camera."}));
    // The in-process server is declared after Setup and so is destroyed before the client.
    // Disconnecting here ends the connection while its other side still exists.
    setup.client.disconnect();
}

void InstallServerDialogTest::closingDuringTheUploadEndsTheInstallation()
{
    quorva::test::ScopedPrompter prompter;
    Setup setup;
    InstallServerDialog dialog(setup.access(), setup.client);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(installButton(dialog)->isEnabled(), 20'000);
    // Stalling starts only now because the identification needs a working transfer too. The upload
    // then hangs, which leaves time to close the dialog in the middle of it.
    setup.camera.setStallTransfers(true);
    QTest::mouseClick(installButton(dialog), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!setup.camera.uploads().empty(), 30'000);
    // The window's close button: the dialog is gone at once, no box is shown.
    dialog.close();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toInt(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    // Lets the event loop run, so that a message queued by the ended installation would have a
    // chance to show up before the checks.
    QTest::qWait(100);
    QVERIFY(prompter->prompts.isEmpty());
    // The start command comes after the uploads in the command order, so an installation ended
    // during an upload must not have started the server.
    QVERIFY(setup.camera.runningPrograms().empty());
}

// The Q_OBJECT class is declared in this source file and not in a header, so the moc output has to
// be included here, after the class.
DOLVANE_TEST_MAIN(InstallServerDialogTest)
#include "InstallServerDialogTest.moc"
