// Dolvane's main window on a real X display (Xvfb) against the real server program, which the
// camera task starts: a calibration pattern is sent on the test-tool port, the task
// "Calibration" finds it, the user calibrates with the dialog's defaults, and the screen (the
// pattern's marks with their robot coordinates, the calibrated grid and axes, the panel's
// pattern page) is saved as a picture in the build folder for people to look at.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "client/Client.h"
#include "configclient/MainWindow.h"
#include "configclient/Program.h"
#include "configclient/project/Project.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/calibration/Controller.h"
#include "configclient/tasks/calibration/Task.h"
#include "configclient/tasks/calibration/View.h"
#include "configclient/tasks/calibration/modify/Controller.h"
#include "configclient/tasks/calibration/modify/Task.h"
#include "configclient/tasks/camera/Task.h"
#include "tests/configclient/ScreenshotSupport.h"
#include "tests/configclient/calibration/PatternScenes.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::tasks::calibration::Controller;
using dolvane::tasks::calibration::View;
using quorva::com::client::Client;

class CalibrationScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void calibrationPatternOnScreen();
};

namespace {

// Pixels of the view's picture in the mark's colour (255, 0, 255) near a scene pixel.
int magentaNear(View* view, const QPointF& scenePixel)
{
    const QImage image = view->grab().toImage();
    const QRectF area = view->imageArea();
    const double s = area.width() / 640.0;
    const QPoint c(static_cast<int>(area.left() + scenePixel.x() * s),
                   static_cast<int>(area.top() + scenePixel.y() * s));
    int count = 0;
    for (int y = c.y() - 5; y <= c.y() + 5; ++y) {
        for (int x = c.x() - 5; x <= c.x() + 5; ++x) {
            const QColor p = image.pixelColor(x, y);
            count += p.red() > p.green() + 80 && p.blue() > p.green() + 80 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

void CalibrationScreenshotTest::calibrationPatternOnScreen()
{
    dolvane::test::ConnectedProgram program;
    QVERIFY(program.start());
    dolvane::MainWindow& window = program.window();
    auto& root = program.root();
    auto* calibration = program.task<dolvane::tasks::calibration::Task>("Calibration");
    QVERIFY(calibration != nullptr);
    Client& client = program.client();

    dolvane::test::CoordinatePattern marks;
    quorva::test::ChannelClient tool(7454);
    QVERIFY(tool.hello());
    QVERIFY(tool.send("SetCameraSource",
                      dolvane::test::coordinatePatternScene(QPointF(270, 300), 100, &marks)));
    // Chosen in the task tree as a user does.
    auto* tree = root.controller()->findChild<QTreeWidget*>();
    QVERIFY(tree != nullptr);
    const QList<QTreeWidgetItem*> items = tree->findItems(QStringLiteral("Calibration"), {});
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(items.front()).center());
    View* view = calibration->calibrationView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(view->patternState(), int(View::CoordinateSystemPattern), 15000);
    QTRY_COMPARE(calibration->calibrationController()->currentPage(),
                 int(Controller::CoordinateSystemPage));

    window.setGeometry(0, 0, 1260, 1000);
    window.raise();
    window.activateWindow();

    // Calibrate with the dialog's defaults (L = 100 mm).
    {
        quorva::test::ScopedPrompter prompter;
        std::function<void()> accept = [&accept] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->accept();
            } else {
                QTimer::singleShot(20, accept);
            }
        };
        QTimer::singleShot(0, accept);
        calibration->calibrateAction()->trigger();
        QCOMPARE(prompter->lines(),
                 QStringList{"information: Calibration successful: Calibration successful."});
    }
    QTest::qWait(500);
    for (const QPointF& mark : {marks.origin, marks.xAxisPoint, marks.yAxisPoint}) {
        QTRY_VERIFY_WITH_TIMEOUT(magentaNear(view, mark) > 4, 10000);
    }

    QVERIFY(dolvane::test::waitForMainWindowOnDisplay());
    QVERIFY(
        dolvane::test::saveScreenshot(QStringLiteral(SCREENSHOT_DIR "/dolvane_calibration.png")));

    // The sub-task "Modify" below it: the same picture, its panel with a fresh calibration's
    // values, and one change that reaches the server.
    QTreeWidgetItem* modifyItem = items.front()->child(0);
    QVERIFY(modifyItem != nullptr);
    tree->expandItem(items.front());
    QTest::qWait(200);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(modifyItem).center());
    auto* modify = qobject_cast<dolvane::tasks::calibration::modify::Task*>(
        calibration->children().front().get());
    QVERIFY(modify != nullptr);
    auto* panel = modify->modifyController();
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(view->isVisible());
    QCOMPARE(panel->scaleXSpin()->text(), QStringLiteral("1.00"));
    QVERIFY(panel->translateFirstButton()->isChecked());
    panel->rotationSpin()->setValue(15.0);
    QTRY_COMPARE_WITH_TIMEOUT(client.databaseConfig().transform.Rotation, 15 * 32768, 10000);
    QTest::qWait(500);
    QVERIFY(dolvane::test::saveScreenshot(
        QStringLiteral(SCREENSHOT_DIR "/dolvane_calibration_modify.png")));

    QVERIFY(program.stop());
}

DOLVANE_SCREENSHOT_TEST_MAIN(CalibrationScreenshotTest)

#include "CalibrationScreenshotTest.moc"
