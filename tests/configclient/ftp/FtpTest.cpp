/*
 * Runs the FTP client against a simulated camera's server on the loopback address and checks both
 * ends: what the client returns or throws, and which verbs and uploads the server recorded. The
 * fixture starts the server and gives the client its address, login and short timeouts, so each
 * test begins with a working pair. Tests then plant files or folders, or make the server
 * misbehave, before they start a transfer. Failures are compared by exception text.
 */
#include "platform/ftp/Ftp.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ftp/FtpException.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/camera/SimulatedCamera.h"

namespace {

using quorva::ftp::Ftp;
using quorva::ftp::FtpException;
using quorva::test::SimulatedCamera;

class FtpTest : public ::testing::Test {
protected:
    FtpTest() : camera("root", "secret")
    {
        camera.setFtpStarted(true);
        ftp.connectToHost("127.0.0.1", camera.ftpPort());
        ftp.login("root", "secret");
        ftp.setTimeouts(2000, 1);
    }

    // Returns the full path of a new file in the temporary directory. The QFile closes on return,
    // so the content is on disk before an upload reads it.
    QString writeLocal(const QString& name, const QByteArray& content)
    {
        const QString path = dir.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The text of the exception the call throws, or "no error".
    template <typename Call> static std::string failure(Call call)
    {
        // Only FtpException becomes text; another exception type leaves this function and fails
        // the test.
        try {
            call();
        } catch (const FtpException& e) {
            return e.what();
        }
        return "no error";
    }

    // Declared before ftp and so destroyed after it: the server outlives the client that talks to
    // it.
    SimulatedCamera camera;
    Ftp ftp;
    QTemporaryDir dir;
};

// The relative name .caminfo must resolve to /root/.caminfo. PORT among the verbs, with no PASV,
// EPSV or EPRT, shows that the server opened the data connection.
TEST_F(FtpTest, DownloadsFromTheLoginDirectoryInActiveMode)
{
    camera.setFile("/root/.caminfo", "1aa:bb\n2TAVR\n");
    EXPECT_EQ(ftp.get(".caminfo", 4096), QByteArray("1aa:bb\n2TAVR\n"));
    const auto verbs = camera.ftpVerbs();
    EXPECT_NE(std::find(verbs.begin(), verbs.end(), "PORT"), verbs.end());
    for (const char* passive : {"PASV", "EPSV", "EPRT"}) {
        EXPECT_EQ(std::find(verbs.begin(), verbs.end(), passive), verbs.end()) << passive;
    }
}

TEST_F(FtpTest, UploadsAreByteIdenticalAndShareOneControlConnection)
{
    camera.addFolder("/tmp/quorva");
    QByteArray binary;
    // Multiplying by the odd number 7 runs through all 256 byte values, so a transfer that alters
    // any of them is noticed.
    for (int i = 0; i < 200'000; ++i) {
        binary.append(static_cast<char>((i * 7) & 0xff));
    }
    // The length is given because the literal holds a NUL. These line endings would change in a
    // text-mode transfer; they bring the total to 200'005 bytes.
    binary.append("\r\n\n\r\0", 5);
    std::vector<qint64> reported;
    const auto connection =
        QObject::connect(&ftp, &Ftp::dataTransferProgress, [&reported](qint64 done, qint64 total) {
            EXPECT_EQ(total, 200'005);
            reported.push_back(done);
        });
    ftp.put(writeLocal("quorva_server", binary), "/tmp/quorva/quorva_server");
    // The next upload has only 2 bytes and would fail the handler's check of the total.
    QObject::disconnect(connection);
    ftp.put(writeLocal("small", "x\n"), "/tmp/quorva/config.xml");
    // Ends the session, so that the QUIT counted below has been sent.
    ftp.close();

    const auto uploads = camera.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].path, "/tmp/quorva/quorva_server");
    EXPECT_EQ(uploads[0].data, binary.toStdString());
    EXPECT_EQ(uploads[1].data, "x\n");
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 200'005);
    const auto verbs = camera.ftpVerbs();
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "USER"), 1);
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "QUIT"), 1);
}

TEST_F(FtpTest, FailuresThrowAndNameTheFile)
{
    // 5000 bytes, above the 4096 that the second row allows.
    camera.setFile("/root/big", std::string(5000, 'x'));
    const QString local = writeLocal("tav_m4_neighbor.fpga", "fpga");
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"missing remote file", [&] { ftp.get("nothing", 100); }, "Downloading nothing failed"},
        {"download over the cap", [&] { ftp.get("big", 4096); }, "too large"},
        {"upload into a missing folder", [&] { ftp.put(local, "/nowhere/x"); },
         "Uploading tav_m4_neighbor.fpga failed"},
        {"missing local file", [&] { ftp.put(dir.path() + "/gone.cfg", "/tmp/x"); },
         "Could not open gone.cfg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The streamed call runs only when the check fails, so a passing row makes its transfer
        // once.
        EXPECT_NE(failure(row.call).find(row.expected), std::string::npos) << failure(row.call);
    }
    // The object stays usable after a failure.
    camera.setFile("/root/ok", "ok");
    EXPECT_EQ(ftp.get("ok", 10), QByteArray("ok"));
}

TEST_F(FtpTest, RefusalsAndStallsEndWithAnError)
{
    const QString local = writeLocal("f", "data");
    camera.addFolder("/tmp/quorva");
    struct Row {
        const char* name;
        std::function<void()> setUp;
    };
    const std::vector<Row> rows = {
        {"login refused", [&] { camera.setFtpRefusesLogin(true); }},
        {"wrong password", [&] { ftp.login("root", "wrong"); }},
        {"connection refused", [&] { ftp.connectToHost("127.0.0.1", quorva::test::closedPort()); }},
        {"server silent", [&] { camera.setFtpStarted(false); }},
        {"stalled transfer", [&] { camera.setStallTransfers(true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Runs outside failure(), so the setters themselves must not throw; the error has to come
        // from the upload.
        row.setUp();
        EXPECT_NE(failure([&] { ftp.put(local, "/tmp/quorva/f"); }), "no error");
        // Everything a row may have changed is put back, on the server and in the client, so that
        // the next row fails for its own reason.
        camera.setFtpRefusesLogin(false);
        camera.setStallTransfers(false);
        camera.setFtpStarted(true);
        ftp.connectToHost("127.0.0.1", camera.ftpPort());
        ftp.login("root", "secret");
    }
}

TEST_F(FtpTest, AbortFromAnotherThreadEndsAStalledTransfer)
{
    // 30 and 60 times the fixture's values, so that the abort and not a timeout ends the transfer.
    ftp.setTimeouts(60'000, 60);
    camera.addFolder("/tmp/quorva");
    camera.setStallTransfers(true);
    const QString local = writeLocal("f", QByteArray(1000, 'a'));
    auto transfer = std::async(std::launch::async,
                               [&] { return failure([&] { ftp.put(local, "/tmp/quorva/f"); }); });
    // Wait until the upload has reached the server, then abort.
    while (camera.uploads().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ftp.abort();
    // Checked before get(), which would block for as long as the transfer does.
    ASSERT_EQ(transfer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(transfer.get().find("aborted"), std::string::npos);
    // The abort outlasts the transfer it ended: a later download on the same object reports it
    // too.
    EXPECT_NE(failure([&] { ftp.get("x", 1); }).find("aborted"), std::string::npos);
}

TEST_F(FtpTest, HostNamesThatWouldChangeTheUrlAreRefused)
{
    for (const char* host : {"", "127.0.0.1/evil", "user@127.0.0.1", "a b", "127.0.0.1:21"}) {
        SCOPED_TRACE(host);
        EXPECT_THROW(ftp.connectToHost(host, 21), FtpException);
    }
    EXPECT_NO_THROW(ftp.connectToHost("localhost", 21));
}

} // namespace
