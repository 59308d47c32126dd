/*
 * Tests the worker thread that reads a camera's MAC address, hardware ID, firmware version and
 * serial number, first through its parser alone and then in whole runs against a simulated camera.
 * A run sets the camera's files, attaches a Recorder, starts the thread and waits for it to end.
 * The Recorder joins the emitted values into one string, which is checked together with the
 * thread's error text. Failed and stopped runs must emit no values; they differ in that only a
 * failure leaves an error text.
 */
#include "configclient/tasks/camera/IdentifyCameraThread.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <unistd.h>

#include "tests/support/ClosedPort.h"
#include "tests/support/camera/SimulatedCamera.h"

using dolvane::tasks::camera::CameraAccess;
using dolvane::tasks::camera::IdentifyCameraThread;
using quorva::test::SimulatedCamera;

namespace {

// The default password is the one the tests give their simulated camera; any other makes the login
// fail.
CameraAccess accessTo(const SimulatedCamera& camera, const QString& password = "secret")
{
    return CameraAccess{"127.0.0.1", "root", password, camera.telnetPort(), camera.ftpPort()};
}

// The four values the worker emitted, in order, joined by '|'; or "none".
struct Recorder {
    // Build it before the thread starts, or signals emitted early in the run would be missed.
    explicit Recorder(IdentifyCameraThread& thread)
        : mac(&thread, &IdentifyCameraThread::infoMAC), hw(&thread, &IdentifyCameraThread::infoHW),
          fw(&thread, &IdentifyCameraThread::infoFW),
          serial(&thread, &IdentifyCameraThread::infoSerial)
    {
    }
    QString values() const
    {
        // Four signals with empty texts give "|||", so "none" can only mean that no signal was
        // emitted. If just some are missing, their places stay empty.
        if (mac.isEmpty() && hw.isEmpty() && fw.isEmpty() && serial.isEmpty()) {
            return "none";
        }
        return QStringList{mac.value(0).value(0).toString(), hw.value(0).value(0).toString(),
                           fw.value(0).value(0).toString(), serial.value(0).value(0).toString()}
            .join('|');
    }
    QSignalSpy mac, hw, fw, serial;
};

} // namespace

class IdentifyCameraThreadTest : public QObject {
    Q_OBJECT

private slots:
    void parsesTheIdentificationFile_data();
    void parsesTheIdentificationFile();
    void identifiesTheSimulatedCamera_data();
    void identifiesTheSimulatedCamera();
    void failuresEndTheRunWithTheirText_data();
    void failuresEndTheRunWithTheirText();
    void stoppingEndsAStalledDownloadWithoutValuesOrError();
};

void IdentifyCameraThreadTest::parsesTheIdentificationFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    // Each line starts with its own number as a tag: "100:11:22:33:44:55" is tag 1 followed by the
    // address 00:11:22:33:44:55.
    QTest::newRow("all four") << QByteArray("100:11:22:33:44:55\n2TAVR-K-M4D\n3fw 1.2\n4SN77\n")
                              << "00:11:22:33:44:55|TAVR-K-M4D|fw 1.2|SN77";
    // An address must have exactly 17 characters. One that is shorter or longer becomes empty
    // without affecting the other three values.
    QTest::newRow("MAC of 16 characters")
        << QByteArray("100:11:22:33:44:5\n2hw\n3fw\n4sn\n") << "|hw|fw|sn";
    QTest::newRow("MAC of 18 characters")
        << QByteArray("100:11:22:33:44:555\n2hw\n3fw\n4sn\n") << "|hw|fw|sn";
    QTest::newRow("empty camera file") << QByteArray("1\n2\n3fw\n4sn\n") << "||fw|sn";
    // Lines are split at the line feed alone, so the carriage return stays in the value. It makes
    // the address 18 characters long, which empties it.
    QTest::newRow("CR LF line ends")
        << QByteArray("100:11:22:33:44:55\r\n2hw\r\n3fw\r\n4sn\r\n") << "|hw\r|fw\r|sn\r";
    QTest::newRow("two lines") << QByteArray("100:11:22:33:44:55\n2hw") << "00:11:22:33:44:55|hw||";
    // A tag counts only on the line of the same number, so values are not sorted into place; here
    // just the fourth line fits.
    QTest::newRow("wrong tags") << QByteArray("200:11:22:33:44:55\n3hw\n2fw\n4sn\n") << "|||sn";
    QTest::newRow("empty") << QByteArray() << "|||";
    // The explicit size of 5 is needed because the data holds a zero byte, at which a plain C
    // string would end.
    QTest::newRow("binary garbage") << QByteArray("\xff\x00\x01\n\xfe", 5) << "|||";
}

void IdentifyCameraThreadTest::parsesTheIdentificationFile()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    const IdentifyCameraThread::Info info = IdentifyCameraThread::parse(data);
    QCOMPARE(QStringList({info.mac, info.hardware, info.firmware, info.serial}).join('|'),
             expected);
}

void IdentifyCameraThreadTest::identifiesTheSimulatedCamera_data()
{
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("hardware");
    QTest::addColumn<bool>("withFirmware");
    QTest::addColumn<QString>("expected");
    // "-" leaves the camera's file out.
    QTest::newRow("all files") << "00:0a:0b:0c:0d:0e\n"
                               << "TAVR-K-M4D\n"
                               << true << "00:0a:0b:0c:0d:0e|TAVR-K-M4D|2.1.0|S-4711";
    // The firmware line then holds only its tag, and the serial number's line joins it.
    QTest::newRow("firmware file missing") << "00:0a:0b:0c:0d:0e\n"
                                           << "TAVR-K-M4D\n"
                                           << false << "00:0a:0b:0c:0d:0e|TAVR-K-M4D|4S-4711|";
    // The file then begins "12TAVR-K-M4D", as no line feed follows the tag 1. The rest,
    // "2TAVR-K-M4D", is not 17 characters long, and the later lines have all moved up by one, so
    // no tag fits.
    QTest::newRow("MAC file missing") << "-"
                                      << "TAVR-K-M4D\n"
                                      << true << "|||";
    // These 25 characters fail the length check, but their line feed keeps the other lines in
    // place.
    QTest::newRow("garbage MAC") << "\x01\x02garbage-garbage-garbage\n"
                                 << "TAVR-K-M5D\n"
                                 << true << "|TAVR-K-M5D|2.1.0|S-4711";
    // The values are passed on as the camera gave them, with markup neither escaped nor removed.
    QTest::newRow("markup in the hardware ID")
        << "00:0a:0b:0c:0d:0e\n"
        << "<b>TAVR</b>&amp;\n"
        << true << "00:0a:0b:0c:0d:0e|<b>TAVR</b>&amp;|2.1.0|S-4711";
}

void IdentifyCameraThreadTest::identifiesTheSimulatedCamera()
{
    QFETCH(QString, mac);
    QFETCH(QString, hardware);
    QFETCH(bool, withFirmware);
    QFETCH(QString, expected);
    SimulatedCamera camera("root", "secret");
    if (mac != "-") {
        camera.setFile("/proc/config/mac", mac.toStdString());
    }
    camera.setFile("/proc/config/hardware", hardware.toStdString());
    // Without this file, line three becomes "34S-4711": tag 3 and the value "4S-4711", with no
    // fourth line left for the serial number.
    if (withFirmware) {
        camera.setFile("/proc/config/firmware", "2.1.0\n");
    }
    camera.setFile("/proc/config/serialnumber", "S-4711\n");

    IdentifyCameraThread thread(accessTo(camera));
    Recorder recorder(thread);
    thread.start();
    QVERIFY(thread.wait(30'000));
    QCoreApplication::processEvents();
    QCOMPARE(thread.errorText(), QString());
    QCOMPARE(recorder.values(), expected);
    // The first redirection replaces any old .caminfo and the others append, so the order of the
    // commands decides which line each value lands on.
    const std::vector<std::string> lines{
        "startftp", "echo -n \"1\" | cat - /proc/config/mac > .caminfo",
        "echo -n \"2\" | cat - /proc/config/hardware >> .caminfo",
        "echo -n \"3\" | cat - /proc/config/firmware >> .caminfo",
        "echo -n \"4\" | cat - /proc/config/serialnumber >> .caminfo"};
    QVERIFY(camera.commandLines() == lines);
}

void IdentifyCameraThreadTest::failuresEndTheRunWithTheirText_data()
{
    // The expected text need only be part of the error. For the wrong password it is empty, which
    // any text contains, so that row asks only for some error.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("wrong password") << "password"
                                    << "";
    QTest::newRow("telnet refused") << "telnet refused"
                                    << "Connecting to host failed.";
    QTest::newRow("FTP login refused") << "ftp login"
                                       << "Downloading .caminfo failed";
    QTest::newRow("FTP server silent") << "ftp silent"
                                       << "Downloading .caminfo failed";
    QTest::newRow("identification file too large") << "too large"
                                                   << "too large";
}

void IdentifyCameraThreadTest::failuresEndTheRunWithTheirText()
{
    QFETCH(QString, fault);
    QFETCH(QString, expected);
    SimulatedCamera camera("root", "secret");
    camera.setFile("/proc/config/mac", "00:0a:0b:0c:0d:0e\n");
    camera.setFile("/proc/config/hardware", "TAVR-K-M4D\n");
    camera.setFile("/proc/config/firmware", "2.1.0\n");
    // These 5000 characters make the identification file too large; for every other fault a short
    // number replaces them below, so that the size is not what fails.
    camera.setFile("/proc/config/serialnumber", std::string(5000, 'x'));
    CameraAccess access = accessTo(camera, fault == "password" ? "wrong" : "secret");
    if (fault == "telnet refused") {
        access.telnetPort = quorva::test::closedPort();
    }
    camera.setFtpRefusesLogin(fault == "ftp login");
    camera.setFtpDisabled(fault == "ftp silent");
    if (fault != "too large") {
        camera.setFile("/proc/config/serialnumber", "S-4711\n");
    }

    IdentifyCameraThread thread(access);
    Recorder recorder(thread);
    thread.start();
    QVERIFY(thread.wait(30'000));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.values(), QString("none"));
    QVERIFY2(!thread.errorText().isEmpty(), qPrintable(fault));
    QVERIFY2(thread.errorText().contains(expected), qPrintable(thread.errorText()));
    // The password never shows up in an error text.
    QVERIFY(!thread.errorText().contains("secret"));
}

void IdentifyCameraThreadTest::stoppingEndsAStalledDownloadWithoutValuesOrError()
{
    SimulatedCamera camera("root", "secret");
    camera.setFile("/proc/config/mac", "00:0a:0b:0c:0d:0e\n");
    camera.setStallTransfers(true);
    IdentifyCameraThread thread(accessTo(camera));
    Recorder recorder(thread);
    thread.start();
    // Stopping is only worth testing once the download hangs: wait for four FTP commands, then a
    // little longer for the transfer to stall.
    QTRY_VERIFY_WITH_TIMEOUT(camera.ftpVerbs().size() >= 4, 20'000);
    QTest::qWait(200);
    thread.stop();
    // The transfer never finishes by itself, so ending within five seconds shows that stop()
    // interrupts it.
    QVERIFY(thread.wait(5000));
    QCoreApplication::processEvents();
    QCOMPARE(recorder.values(), QString("none"));
    QCOMPARE(thread.errorText(), QString());
}

QTEST_GUILESS_MAIN(IdentifyCameraThreadTest)
#include "IdentifyCameraThreadTest.moc"
