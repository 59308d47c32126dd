// The connect dialog against a host that never answers (a listener whose queue is full, so the
// connection's packets are dropped): Cancel stops the attempt at once instead of leaving the
// window blocked until the connect time-out. Runs in a network namespace of its own.

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "tests/testtool/RecordingPrompter.h"
#include "testtool/project/Project.h"
#include "testtool/tasks/camera/ConnectDialog.h"

using tirsel::project::Project;
using tirsel::tasks::camera::ConnectDialog;

namespace {

// Listens on the tool port with no room in its queue and never accepts: once the queue is
// full, the kernel drops every further connection request, as a host behind a firewall would.
class SilentListener {
public:
    explicit SilentListener(std::uint16_t port)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = m_listener >= 0 &&
               ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
               ::listen(m_listener, 0) == 0;
        for (int i = 0; m_ok && i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(filler, F_SETFL, O_NONBLOCK);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            m_fillers.push_back(filler);
        }
        ::usleep(200000); // the fillers' handshakes settle
    }
    ~SilentListener()
    {
        for (const int filler : m_fillers) {
            ::close(filler);
        }
        if (m_listener >= 0) {
            ::close(m_listener);
        }
    }
    bool ok() const { return m_ok; }

private:
    int m_listener = -1;
    bool m_ok = false;
    std::vector<int> m_fillers;
};

} // namespace

class ConnectDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { Project::destroySingleton(); }

    // However the dialog is put away while the connect waits, the attempt ends with it and
    // no error is reported for it.
    void closingTheDialogStopsTheAttempt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "cancel";
        QTest::newRow("Escape") << "escape";
    }
    void closingTheDialogStopsTheAttempt()
    {
        QFETCH(QString, how);
        SilentListener hole(quorva::com::client::Client::TestToolPort);
        QVERIFY(hole.ok());
        tirsel::test::PrompterScope prompter;
        Project& project = Project::singleton();
        // Far beyond the test's patience: only a stopped attempt ends in time.
        project.client.setTimeouts({600000, 5000, 5000});
        project.cameraSettings.address = QStringLiteral("127.0.0.1");

        int clientStateWhileWaiting = -1;
        bool closed = false;
        {
            ConnectDialog dialog(&project.cameraSettings);
            QTimer poll;
            connect(&poll, &QTimer::timeout, &dialog, [&] {
                if (dialog.labelText() != QLatin1String("Connecting to camera.") || closed) {
                    return;
                }
                clientStateWhileWaiting = project.client.state();
                closed = true;
                if (how == QLatin1String("cancel")) {
                    QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
                } else {
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                }
            });
            poll.start(50);
            dialog.exec();
            QVERIFY(closed);
            QCOMPARE(clientStateWhileWaiting, quorva::com::client::Client::Connecting);
            // The attempt has been given up: nothing is left waiting for the silent host.
            QTRY_COMPARE_WITH_TIMEOUT(project.client.state(),
                                      quorva::com::client::Client::Disconnected, 10000);
        } // the dialog waits for its thread here
        QCoreApplication::processEvents();
        QCOMPARE(prompter->boxes.size(), std::size_t(0));
        project.client.setTimeouts({});
    }
};

QTEST_MAIN(ConnectDialogTest)
#include "ConnectDialogTest.moc"
