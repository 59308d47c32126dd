// Dolvane's main window on a real X display (Xvfb) against the real server program, which the
// camera task starts: a known scene is sent on the test-tool port, the task "Object Recognition"
// shows the recognised parts at their places, and the screen is saved as a picture in the build
// folder for people to look at; then 25 parts at the window's first size, whose labels cover
// neither each other nor the statistics box.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "client/Client.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/tasks/recognition/Task.h"
#include "configclient/tasks/recognition/View.h"
#include "tests/configclient/ScreenshotSupport.h"
#include "tests/configclient/recognition/PartsScene.h"
#include "tests/server/ServerHarness.h"
#include "vision/concurrent/Lock.h"

using quorva::com::client::Client;

class RecognitionScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void recognisedPartsOnScreen();
};

void RecognitionScreenshotTest::recognisedPartsOnScreen()
{
    dolvane::test::ConnectedProgram program;
    QVERIFY(program.start());
    dolvane::MainWindow& window = program.window();
    const QSize firstSize = window.size();
    auto* recognition = program.task<dolvane::tasks::recognition::Task>("Object Recognition");
    QVERIFY(recognition != nullptr);
    Client& client = program.client();

    const QVector<QRect> parts{QRect(150, 120, 90, 70), QRect(380, 260, 120, 80),
                               QRect(300, 60, 50, 50)};
    quorva::test::ChannelClient tool(7454);
    QVERIFY(tool.hello());
    QVERIFY(tool.send("SetCameraSource", dolvane::test::partsScene(parts)));
    QVERIFY(program.chooseTask("Object Recognition"));
    auto* view = recognition->recognitionView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 10000);
    const auto count = [&client] {
        quorva::concurrent::Lock lock(client.dataLock);
        return client.frame.ObjectCount;
    };
    QTRY_COMPARE_WITH_TIMEOUT(count(), 3, 15000);

    window.setGeometry(0, 0, 1260, 1000);
    window.raise();
    window.activateWindow();
    QTest::qWait(500);
    // Every part's centre is covered by its drawn area, unlike the empty image area beside it.
    const auto partsShown = [view, &parts] {
        const QImage image = view->grab().toImage();
        const QRectF area = view->transform().widgetRect;
        const double s = area.width() / 640.0;
        const QRgb empty = image.pixel(static_cast<int>(area.left() + 560 * s),
                                       static_cast<int>(area.top() + 200 * s));
        for (const QRect& part : parts) {
            const QPoint c(static_cast<int>(area.left() + part.center().x() * s),
                           static_cast<int>(area.top() + part.center().y() * s));
            if (image.pixel(c) == empty) {
                return false;
            }
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(partsShown(), 15000);

    QVERIFY(dolvane::test::waitForMainWindowOnDisplay());
    QVERIFY(
        dolvane::test::saveScreenshot(QStringLiteral(SCREENSHOT_DIR "/dolvane_recognition.png")));

    // 25 parts on a 5 x 5 grid at the size the window started with.
    QVector<QRect> grid;
    for (int i = 0; i < 25; ++i) {
        grid.append(QRect((i % 5) * 128 + 34, (i / 5) * 96 + 26, 60, 44));
    }
    QVERIFY(tool.send("SetCameraSource", dolvane::test::partsScene(grid)));
    window.setGeometry(QRect(QPoint(0, 0), firstSize));
    // The pointer off the view, so no clipping-frame edge shows its measures.
    QCursor::setPos(window.mapToGlobal(QPoint(5, window.height() - 5)));
    QTRY_COMPARE_WITH_TIMEOUT(count(), 25, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(view->labelBoxes().size(), 25, 15000);
    const QList<QRectF> boxes = view->labelBoxes();
    const QRectF shown(QPointF(0, 0), QSizeF(view->size()));
    const QRectF statistics(10, 10, 150, 105);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QVERIFY(shown.contains(boxes[i]));
        QVERIFY(!boxes[i].intersects(statistics));
        for (qsizetype j = i + 1; j < boxes.size(); ++j) {
            QVERIFY(!boxes[i].intersects(boxes[j]));
        }
    }
    QVERIFY(dolvane::test::saveScreenshot(
        QStringLiteral(SCREENSHOT_DIR "/dolvane_recognition_25_parts.png")));

    QVERIFY(program.stop());
}

DOLVANE_SCREENSHOT_TEST_MAIN(RecognitionScreenshotTest)

#include "RecognitionScreenshotTest.moc"
