// Dolvane's main window on a real X display (Xvfb): the camera task connects to the local
// server it starts, the live image of a known scene appears, the window is found by its title
// and the screen is saved as a picture in the build folder for people to look at, also at the
// size the window started with, where the tool bars cover no image pixel.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "client/Client.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/camera/ImageToolbar.h"
#include "configclient/tasks/camera/ROIToolbar.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/tasks/camera/View.h"
#include "tests/configclient/ScreenshotSupport.h"
#include "tests/configclient/camera/SceneBody.h"
#include "tests/server/ServerHarness.h"

using dolvane::tasks::camera::Task;
using quorva::com::client::Client;

class CameraScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void connectedCameraViewOnScreen();
};

void CameraScreenshotTest::connectedCameraViewOnScreen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    // As main() does.
    dolvane::Program::start(QStringList());
    dolvane::MainWindow::singleton().show();
    QVERIFY(QTest::qWaitForWindowExposed(&dolvane::MainWindow::singleton()));
    const QSize firstSize = dolvane::MainWindow::singleton().size();
    auto* task = qobject_cast<Task*>(dolvane::tasks::RootTask::singleton().findTask("Camera"));
    QVERIFY(task != nullptr);
    dolvane::tasks::RootTask::singleton().setCurrentTask(task);
    Client& client = dolvane::project::Project::singleton().client();
    task->localServer().setProgram(QUORVA_SERVER_PROGRAM);
    task->connectAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Connected, 20000);

    quorva::test::ChannelClient tool(7454);
    QVERIFY(tool.hello());
    QVERIFY(tool.send("SetCameraSource", quorva::test::sceneBody(250, 180, 350, 260)));
    auto* view = task->cameraView();
    QVERIFY(view != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 10000);
    // The part is drawn in the image area: some pixel there is the scene's grey 200.
    const auto partShown = [view] {
        const QImage image = view->grab().toImage();
        const QRectF area = view->imageArea();
        const QPoint centre(static_cast<int>(area.width() * 300 / 640),
                            static_cast<int>(area.height() * 220 / 480));
        return QColor(image.pixel(centre)) == QColor(200, 200, 200);
    };
    QTRY_VERIFY_WITH_TIMEOUT(partShown(), 15000);

    // The real window, found by its title on the X display.
    QVERIFY(dolvane::test::waitForMainWindowOnDisplay());
    // Sized to the screen and on top of anything else on the display.
    dolvane::MainWindow& window = dolvane::MainWindow::singleton();
    window.setGeometry(0, 0, 1260, 1000);
    window.raise();
    window.activateWindow();
    QTest::qWait(300);
    QTRY_VERIFY_WITH_TIMEOUT(partShown(), 15000);
    QVERIFY(dolvane::test::saveScreenshot(
        QStringLiteral(SCREENSHOT_DIR "/dolvane_camera_connected.png")));

    window.setGeometry(QRect(QPoint(0, 0), firstSize));
    QTest::qWait(300);
    // A grab paints the view at its new size, which lays out its image area.
    QTRY_VERIFY_WITH_TIMEOUT(partShown(), 15000);
    for (const QWidget* toolbar :
         std::initializer_list<const QWidget*>{view->imageToolbar(), view->roiToolbar()}) {
        QVERIFY(toolbar->isVisible());
        QVERIFY(!view->imageArea().intersects(QRectF(toolbar->geometry())));
    }
    QVERIFY(dolvane::test::saveScreenshot(
        QStringLiteral(SCREENSHOT_DIR "/dolvane_camera_first_size.png")));

    task->disconnectAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), Client::Disconnected, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!task->localServer().isRunning(), 15000);
    QDir::setCurrent(previous);
}

DOLVANE_SCREENSHOT_TEST_MAIN(CameraScreenshotTest)

#include "CameraScreenshotTest.moc"
