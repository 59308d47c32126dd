// The connect dialog against a host that never answers (a listener whose queue is full, so the
// connection's packets are dropped): Cancel stops the attempt at once instead of leaving the
// window blocked until the connect time-out. Runs in a network namespace of its own.

#include "testtool/tasks/camera/ConnectDialog.h"
#include "tests/support/SilentListener.h"
#include "tests/testtool/RecordingPrompter.h"
#include "testtool/project/Project.h"
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using quorva::test::SilentListener;
using tirsel::project::Project;
using tirsel::tasks::camera::ConnectDialog;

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
            ConnectDialog dialog(&project.cameraSettings, project.client);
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
