/*
 * Runs the removal of a server against a simulated camera that records logins, command lines with
 * their times, and files. The worker thread is tested alone for its reports, the exact order of
 * its commands and what they leave behind; the other tests press the dialog's buttons and read the
 * message boxes from a scripted prompter. Each test creates its own camera, so they do not depend
 * on one another. The results arrive some time after the click, so the dialog tests wait with the
 * event loop running.
 */
#include "configclient/tasks/camera/UninstallServerDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <unistd.h>

#include "tests/configclient/DolvaneTestMain.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/camera/SimulatedCamera.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::tasks::camera::CameraAccess;
using dolvane::tasks::camera::UninstallServerDialog;
using dolvane::tasks::camera::UninstallServerThread;
using quorva::test::SimulatedCamera;

namespace {

// Only the middle line contains "quorva", so filtering by that word must leave "mount -a" and
// "ifup eth0" in their order.
const char* const OldScript = "mount -a\ncd /ffx/quorva && ./quorva_server\nifup eth0\n";

// Takes the ports from the simulator, and uses the login and password that the tests give to its
// constructor; tests of failures change single fields of the result.
CameraAccess accessTo(const SimulatedCamera& camera)
{
    return CameraAccess{"127.0.0.1", "root", "secret", camera.telnetPort(), camera.ftpPort()};
}

// Puts the server in both folders that the removal has to delete and adds the startup script that
// mentions it.
void installOn(SimulatedCamera& camera)
{
    camera.setFile("/ffx/quorva/quorva_server", "program");
    camera.setFile("/ffx/quorva/config.xml", "<config/>");
    camera.setFile("/tmp/quorva/quorva_server", "program");
    camera.setFile("/ffx/rcS", OldScript);
}

QPushButton* button(const QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    // Relies on the dialog giving its button box the object name "buttons".
    return dialog.findChild<QDialogButtonBox*>("buttons")->button(which);
}

} // namespace

class UninstallServerDialogTest : public QObject {
    Q_OBJECT

private slots:
    void removesTheServerStepByStep();
    void reportsSuccessWhenNothingIsInstalled();
    void failureIsShownAndRemovalCanRunAgain_data();
    void failureIsShownAndRemovalCanRunAgain();
    void cancelLeavesTheCameraUntouched();
    void closingDuringTheRemovalWaitsForIt_data();
    void closingDuringTheRemovalWaitsForIt();
};

void UninstallServerDialogTest::removesTheServerStepByStep()
{
    SimulatedCamera camera("root", "secret");
    installOn(camera);
    UninstallServerThread thread(accessTo(camera));
    QSignalSpy progress(&thread, &UninstallServerThread::progress);
    QSignalSpy done(&thread, &UninstallServerThread::done);
    thread.start();
    // Blocks without an event loop; the spies still fill because QSignalSpy records directly on
    // the thread that emits.
    QVERIFY(thread.wait(30'000));
    QCOMPARE(done.size(), 1);
    // A successful run reports false here.
    QCOMPARE(done[0][0].toBool(), false);

    QStringList steps;
    for (const auto& report : progress) {
        // Joins the fraction, in thousandths, and the text, so that one comparison covers both: a
        // fraction of 0.2 becomes "200 Connecting to camera".
        steps << QString::number(static_cast<int>(report[0].toFloat() * 1000.0f)) + " " +
                     report[1].toString();
    }
    QCOMPARE(steps,
             QStringList({"200 Connecting to camera", "400 Stopping server", "600 Removing files",
                          "800 Updating startup script", "1000 Server uninstalled"}));

    // The order matters. The processes are ended before their files go, first by a plain kill and
    // then by SIGKILL. The startup script is filtered from a backup into rcS.new and moved over
    // rcS only if that file exists, so the script is replaced in one step; a leftover rcS.new is
    // deleted beforehand so that it cannot pass for the new one.
    const std::vector<std::string> expected{
        "killall quorva_server",
        "killall -SIGKILL quorva_server",
        "rm -r /ffx/quorva",
        "rm -r /tmp/quorva",
        "cd /ffx",
        "rm -f rcS.new",
        "cp rcS rcS.backup && grep -v quorva rcS.backup > rcS.new",
        "test -f rcS.new && mv rcS.new rcS"};
    QVERIFY(camera.commandLines() == expected);
    const auto times = camera.commandTimes();
    // The server gets nearly three seconds to end by itself before SIGKILL.
    QVERIFY(times[1] - times[0] >= std::chrono::milliseconds(2900));

    QVERIFY(!camera.hasFolder("/ffx/quorva"));
    QVERIFY(!camera.hasFile("/ffx/quorva/quorva_server"));
    QVERIFY(!camera.hasFolder("/tmp/quorva"));
    QCOMPARE(QString::fromStdString(camera.file("/ffx/rcS.backup")), QString(OldScript));
    QCOMPARE(QString::fromStdString(camera.file("/ffx/rcS")), QString("mount -a\nifup eth0\n"));
}

// A camera without processes, folders or a script entry to remove still counts as success, and its
// startup script keeps its content.
void UninstallServerDialogTest::reportsSuccessWhenNothingIsInstalled()
{
    quorva::test::ScopedPrompter prompter;
    SimulatedCamera camera("root", "secret");
    camera.setFile("/ffx/rcS", "mount -a\n");
    UninstallServerDialog dialog(accessTo(camera));
    // Its own title, not the install dialog's.
    QCOMPARE(dialog.windowTitle(), QString("Remove server from the camera"));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // Checked right after the click: from then on the removal can no longer be cancelled.
    QVERIFY(!button(dialog, QDialogButtonBox::Cancel)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30'000);
    QCOMPARE(finished[0][0].toInt(), int(QDialog::Accepted));
    QCOMPARE(prompter->lines(),
             QStringList({"information: Uninstallation successful: The server has been removed "
                          "from the camera."}));
    QCOMPARE(QString::fromStdString(camera.file("/ffx/rcS")), QString("mount -a\n"));
}

void UninstallServerDialogTest::failureIsShownAndRemovalCanRunAgain_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << "password"
                                    << "";
    QTest::newRow("connection refused") << "refused"
                                        << "Connecting to host failed.";
}

void UninstallServerDialogTest::failureIsShownAndRemovalCanRunAgain()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    quorva::test::ScopedPrompter prompter;
    SimulatedCamera camera("root", "secret");
    installOn(camera);
    CameraAccess access = accessTo(camera);
    if (fault == "refused") {
        // A port on which nobody listens, so the connection itself fails.
        access.telnetPort = quorva::test::closedPort();
    } else {
        // Changes the camera's password instead of the one in `access`; the two differ and the
        // login is refused.
        camera.setPassword("changed");
    }
    UninstallServerDialog dialog(access);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // The second round shows that a failure leaves the dialog open and ready for another try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        prompter->clear();
        QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!prompter->prompts.isEmpty(), 30'000);
        QCOMPARE(prompter->prompts[0].kind, QString("critical"));
        QCOMPARE(prompter->prompts[0].title, QString("Error"));
        QVERIFY2(!prompter->prompts[0].text.isEmpty() &&
                     prompter->prompts[0].text.contains(expected),
                 qPrintable(prompter->prompts[0].text));
        QVERIFY(button(dialog, QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(finished.isEmpty());
    }
    // Both faults strike before the first command, so the installation must be as it was.
    QVERIFY(camera.hasFile("/ffx/quorva/quorva_server"));
    QCOMPARE(QString::fromStdString(camera.file("/ffx/rcS")), QString(OldScript));
}

void UninstallServerDialogTest::cancelLeavesTheCameraUntouched()
{
    quorva::test::ScopedPrompter prompter;
    SimulatedCamera camera("root", "secret");
    installOn(camera);
    UninstallServerDialog dialog(accessTo(camera));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toInt(), int(QDialog::Rejected));
    // Time for a removal started by mistake to log in before the counters are read.
    QTest::qWait(100);
    QCOMPARE(camera.logins(), 0);
    QVERIFY(camera.commandLines().empty());
}

// The first row closes the dialog during a removal that succeeds, the second during one that fails
// at the login; the dialog's result follows the removal, not the request to close.
void UninstallServerDialogTest::closingDuringTheRemovalWaitsForIt_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("removal completes")
        << "secret" << int(QDialog::Accepted)
        << "information: Uninstallation successful: The server has been removed from the camera.";
    QTest::newRow("removal fails") << "wrong" << int(QDialog::Rejected) << "critical: Error: ";
}

void UninstallServerDialogTest::closingDuringTheRemovalWaitsForIt()
{
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(QString, prompt);
    quorva::test::ScopedPrompter prompter;
    SimulatedCamera camera("root", "secret");
    installOn(camera);
    CameraAccess access = accessTo(camera);
    access.password = password;
    UninstallServerDialog dialog(access);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    // With the wrong password no command ever arrives, so only the successful case can wait for
    // one.
    if (password == "secret") {
        // Inside the pause between the two killall lines.
        QTRY_VERIFY_WITH_TIMEOUT(!camera.commandLines().empty(), 30'000);
    }
    // Escape and the window's close button ask for the same close: it waits for the removal,
    // and the window keeps answering meanwhile.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // A second request on top of Escape; still only one finished signal and one message may
    // follow.
    dialog.close();
    QVERIFY(dialog.closeWhenDone());
    QVERIFY(dialog.isVisible());
    QVERIFY(finished.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30'000);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][0].toInt(), result);
    QCOMPARE(prompter->prompts.size(), 1);
    QVERIFY2(prompter->lines()[0].startsWith(prompt), qPrintable(prompter->lines()[0]));
    // A finished removal has sent the same eight command lines as in removesTheServerStepByStep.
    if (result == int(QDialog::Accepted)) {
        // The removal ran to its end: nothing of the server is left on the camera.
        QCOMPARE(camera.commandLines().size(), std::size_t(8));
        QVERIFY(!camera.hasFolder("/ffx/quorva"));
        QCOMPARE(QString::fromStdString(camera.file("/ffx/rcS")), QString("mount -a\nifup eth0\n"));
    } else {
        QVERIFY(camera.commandLines().empty());
        QVERIFY(camera.hasFile("/ffx/quorva/quorva_server"));
    }
}

DOLVANE_TEST_MAIN(UninstallServerDialogTest)
#include "UninstallServerDialogTest.moc"
