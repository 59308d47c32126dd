// The calibration task against a camera server in this process that analyses known scenes sent
// on its test-tool channel: the task's shape and settings, the controller's switches and pages,
// the view's picture (image axes, grid, calibrated axes, the found pattern), the "Calibrate"
// action with its undo and redo reaching the server, and the view joining the task tree once
// although the sub-task "Modify" shows it too.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "client/Client.h"
#include "configclient/DolvaneConfig.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/recorder/FrameRecorder.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/Controller.h"
#include "configclient/tasks/calibration/Task.h"
#include "configclient/tasks/calibration/View.h"
#include "configclient/tasks/calibration/modify/Task.h"
#include "server/Server.h"
#include "tests/configclient/ClientReaders.h"
#include "tests/configclient/ConnectClient.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/calibration/PatternScenes.h"
#include "tests/configclient/recognition/PartsScene.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::tasks::calibration::Controller;
using dolvane::tasks::calibration::Task;
using dolvane::tasks::calibration::View;
using dolvane::test::streamingMask;
using quorva::com::client::Client;

namespace {

// 1 image unit is 200 mm: a 25 mm grid line every 40 pixels of the 640 x 480 view.
quorva::database::Transform scaledTransform()
{
    // Matrix entries are fixed point with 32768 standing for 1.0. The first four are the linear
    // part and the last two the shift, so with no shift the robot origin falls on the image
    // centre.
    quorva::database::Transform transform;
    transform.BaseMatrix = {200 * 32768, 0, 0, 200 * 32768, 0, 0};
    // calibrateActionReachesServerWithUndoAndRedo() maps points through CombinedMatrix, so it has
    // to agree with the base matrix here.
    transform.CombinedMatrix = transform.BaseMatrix;
    return transform;
}

// The bound is inclusive and absolute, and a NaN on either side gives false.
bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// Pixels of the image in the square around `centre` that pass `test`.
int countPixels(const QImage& image, const QPoint& centre, int half,
                const std::function<bool(const QColor&)>& test)
{
    // The square has a side of 2 * half + 1 pixels, so half = 2 looks at 25 and half = 4 at 81.
    // Positions outside the image are skipped, which lowers the count near an edge instead of
    // reading past it.
    int count = 0;
    for (int y = centre.y() - half; y <= centre.y() + half; ++y) {
        for (int x = centre.x() - half; x <= centre.x() + half; ++x) {
            if (image.rect().contains(x, y) && test(image.pixelColor(x, y))) {
                ++count;
            }
        }
    }
    return count;
}

// Green must lead both other channels by more than 60. Grey fails because its channels are equal,
// and the task's cyan (0, 160, 200) fails because its blue is above its green.
bool greenish(const QColor& c)
{
    return c.green() > c.red() + 60 && c.green() > c.blue() + 60;
}

// The task's cyan (0, 160, 200) over grey: blue well above red.
bool cyanish(const QColor& c)
{
    return c.blue() > c.red() + 40 && c.green() > c.red() + 30;
}

// Green must lie more than 80 below both red and blue, so grey, green and the cyan of axes and
// grid all fail.
bool magentaish(const QColor& c)
{
    return c.red() > c.green() + 80 && c.blue() > c.green() + 80;
}

// The cyan of axes and grid passes this test too (160 and 200 against a red of 0), so a test that
// counts lens marks has to switch those lines off first.
bool lensBlueish(const QColor& c)
{
    return c.green() > c.red() + 40 && c.blue() > c.red() + 40;
}

} // namespace

// One server, one tool channel and one client serve all tests, while undo stack, changes and task
// are built anew for each. A scene goes out over the tool channel, the server analyses it, the
// client receives the result, the view changes its pattern state and the controller turns to the
// matching page. The server keeps playing the last scene into the next test, so a test that
// depends on the picture sends its own.
class CalibrationTaskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init() and cleanup() around each data row as well, not just around each test
    // function.
    void init();
    void cleanup();

    void taskShape();
    void settingsLoadAndSave_data();
    void settingsLoadAndSave();
    void switchesSetOnlyTheirFlag_data();
    void switchesSetOnlyTheirFlag();
    void streamingAskedWhenShown();
    void streamingLeftWithTheRecorderWhileRecording();
    void lensActionsAreUndoStepsThatReachTheServer();
    void pagesFollowThePatternKind();
    void pictureShowsWhatTheOptionsChoose_data();
    void pictureShowsWhatTheOptionsChoose();
    void coordinatePatternMarksDrawn();
    void lensPatternMarksDrawn();
    void calibrateActionReachesServerWithUndoAndRedo();
    void calibrateWithoutPatternSaysSoAndPushesNothing();
    void sharedViewJoinsTheTreeOnce();
    void disconnectionClearsThePattern();

private:
    bool connectClient();
    void sendScene(const std::string& body);
    bool waitForState(int state);
    QImage grabView();

    // Members are destroyed in reverse order of declaration, so the task goes before the changes,
    // the undo stack and the client it was built from, and the server goes last.
    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<quorva::test::ChannelClient> m_tool;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<Task> m_task;
    // Not owned: the view belongs to the task tree and is destroyed with it. Fetch it again from
    // calibrationView() whenever m_task is replaced.
    View* m_view = nullptr;
    // Pixel positions of the drawn marks, filled by coordinatePatternScene() when a test passes
    // its address. Nothing resets it, so it holds the values of the last scene that did so.
    dolvane::test::CoordinatePattern m_marks;
};

void CalibrationTaskTest::initTestCase()
{
    // The server comes first because the tool channel and the client both need its ports. If a
    // check in here fails, Qt Test runs none of the test functions.
    m_server = std::make_unique<dolvane::test::InProcessServer>();
    m_tool = std::make_unique<quorva::test::ChannelClient>(m_server->tirselPort());
    QVERIFY(m_tool->hello());
    m_client = std::make_unique<Client>();
    QVERIFY(connectClient());
}

void CalibrationTaskTest::cleanupTestCase()
{
    // Both connections are closed before the server they talk to goes away.
    m_client.reset();
    m_tool.reset();
    m_server.reset();
}

bool CalibrationTaskTest::connectClient()
{
    return dolvane::test::connectClient(*m_client, m_server->port());
}

void CalibrationTaskTest::init()
{
    // A task writes its settings when it is destroyed, so the task of the test before has left its
    // values here. Without the removal, tests that count on the defaults would depend on the order
    // of execution.
    QSettings().remove(QStringLiteral("tasks/calibration"));
    // Reading the whole configuration and replacing just the transform keeps the other entries. It
    // also takes back whatever a calibration test left behind, and it bypasses m_changes, so no
    // undo step arises.
    auto config = m_client->databaseConfig();
    config.transform = scaledTransform();
    m_client->setDatabaseConfig(config);
    // Each object is built from the ones before it, which fixes this order and the reverse one in
    // cleanup().
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    m_view = m_task->calibrationView();
    QVERIFY(m_view != nullptr);
    // At this size a scene's pixel coordinates can be looked up unchanged in the grabbed picture,
    // and the sample points in the tests rely on that.
    m_view->resize(640, 480);
}

void CalibrationTaskTest::cleanup()
{
    // The task goes first, as it was built with a reference to m_changes, which in turn was built
    // with the undo stack.
    m_task.reset();
    m_changes.reset();
    m_undo.reset();
}

void CalibrationTaskTest::sendScene(const std::string& body)
{
    // On failure QVERIFY marks the test as failed but returns from this helper alone, so the
    // caller still runs on into its next wait.
    QVERIFY(m_tool->send("SetCameraSource", body));
}

bool CalibrationTaskTest::waitForState(int state)
{
    // qWaitFor() keeps processing events, which lets the frames arrive, and gives up after 15
    // seconds. It returns at once when the state already holds, so it shows a change only if the
    // state was different before.
    return QTest::qWaitFor([&] { return m_view->patternState() == state; }, 15000);
}

QImage CalibrationTaskTest::grabView()
{
    // Handles pending events first, so that a resize or a new frame already in the queue gets into
    // the picture.
    QCoreApplication::processEvents();
    return m_view->grab().toImage();
}

void CalibrationTaskTest::taskShape()
{
    QCOMPARE(m_task->name(), QStringLiteral("Calibration"));
    QCOMPARE(m_task->helpId(), 320);
    QVERIFY(!m_task->icon().isNull());
    QStringList texts;
    for (QAction* action : m_task->actions()) {
        texts << action->text();
    }
    // Compares the order as well as the texts; the index checks below depend on Calibrate being
    // first and Reset last.
    QCOMPARE(texts, (QStringList{"Calibrate", "Estimate lens distortion", "Reset"}));
    QVERIFY(!m_task->actions().at(0)->icon().isNull());
    QVERIFY(m_task->actions().at(2)->icon().isNull());

    QCOMPARE(m_task->children().size(), std::size_t(1));
    const auto* modify = m_task->children().front().get();
    QCOMPARE(modify->name(), QStringLiteral("Modify"));
    QCOMPARE(modify->helpId(), 103);
    QVERIFY(modify->icon().isNull());
    // "Modify" shows its parent's view but brings a controller of its own. The cast is there
    // because QCOMPARE wants both sides to have the same type.
    QCOMPARE(modify->view(), static_cast<QWidget*>(m_view));
    QVERIFY(modify->controller() != nullptr);
    QVERIFY(modify->controller() != m_task->controller());
    QVERIFY(modify->actions().isEmpty());

    QCOMPARE(m_task->calibrationController()->currentPage(), int(Controller::NoPatternPage));
    QCOMPARE(m_task->invertXAxis, false);
    QCOMPARE(m_task->invertYAxis, false);
}

void CalibrationTaskTest::settingsLoadAndSave_data()
{
    // The four values of a row have to stay in this order, since settingsLoadAndSave() stores them
    // by index.
    QTest::addColumn<QVariantList>("stored"); // showCSAxes, showImgAxes, showGrid, gridSize
    QTest::addColumn<bool>("csAxes");
    QTest::addColumn<bool>("imgAxes");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<double>("gridSize");
    QTest::newRow("no group gives the defaults") << QVariantList() << true << true << true << 25.0;
    QTest::newRow("stored values")
        << QVariantList{false, true, false, 40.0} << false << true << false << 40.0;
    // The size is held within 1 to 100: a stored 0 becomes 1, and the 5000 of the next row becomes
    // 100.
    QTest::newRow("grid size below the range")
        << QVariantList{true, false, true, 0.0} << true << false << true << 1.0;
    QTest::newRow("grid size above the range")
        << QVariantList{true, true, true, 5000.0} << true << true << true << 100.0;
    // NaN compares false with both limits, so it can't be brought into the range like the others;
    // the default of 25 is expected instead.
    QTest::newRow("grid size not a number")
        << QVariantList{true, true, true, std::numeric_limits<double>::quiet_NaN()} << true << true
        << true << 25.0;
}

void CalibrationTaskTest::settingsLoadAndSave()
{
    QFETCH(QVariantList, stored);
    QFETCH(bool, csAxes);
    QFETCH(bool, imgAxes);
    QFETCH(bool, grid);
    QFETCH(double, gridSize);
    // The old task writes its settings as it is destroyed, so it has to go before the values under
    // test are stored.
    m_task.reset();
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("tasks/calibration"));
        if (!stored.isEmpty()) {
            settings.setValue(QStringLiteral("showCSAxes"), stored[0]);
            settings.setValue(QStringLiteral("showImgAxes"), stored[1]);
            settings.setValue(QStringLiteral("showGrid"), stored[2]);
            settings.setValue(QStringLiteral("gridSize"), stored[3]);
        }
    }
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    QCOMPARE(m_task->showCSAxes, csAxes);
    QCOMPARE(m_task->showImgAxes, imgAxes);
    QCOMPARE(m_task->showGrid, grid);
    QCOMPARE(m_task->gridSize, gridSize);
    Controller* controller = m_task->calibrationController();
    // The panel has to start from the loaded values, not just the task's fields, including a grid
    // size that was brought into the range.
    QCOMPARE(controller->showCSAxesCheck()->isChecked(), csAxes);
    QCOMPARE(controller->showImgAxesCheck()->isChecked(), imgAxes);
    QCOMPARE(controller->showGridCheck()->isChecked(), grid);
    QCOMPARE(controller->gridSizeSpin()->value(), gridSize);

    // The panel's changes are written when the task goes; the inversion switches are not.
    controller->showGridCheck()->setChecked(!grid);
    // 12 differs from the grid size of every row, so finding it in the settings proves that it
    // came from the panel.
    controller->gridSizeSpin()->setValue(12.0);
    controller->invertXCheck()->setChecked(true);
    m_task.reset();
    QSettings settings;
    settings.beginGroup(QStringLiteral("tasks/calibration"));
    QCOMPARE(settings.value(QStringLiteral("showGrid")).toBool(), !grid);
    QCOMPARE(settings.value(QStringLiteral("gridSize")).toDouble(), 12.0);
    // A switch nobody touched has to be written with the value it was loaded with.
    QCOMPARE(settings.value(QStringLiteral("showCSAxes")).toBool(), csAxes);
    QVERIFY(!settings.contains(QStringLiteral("invertXAxis")));
    settings.endGroup();
    // A new task starts with the inversion off although the previous one ended with it on.
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    QCOMPARE(m_task->invertXAxis, false);
    m_view = m_task->calibrationView();
}

void CalibrationTaskTest::switchesSetOnlyTheirFlag_data()
{
    QTest::addColumn<QString>("which");
    // The string selects the switch through the list of names in switchesSetOnlyTheirFlag(); one
    // that is missing there would give the index -1.
    QTest::newRow("Invert x-Axis") << "invertX";
    QTest::newRow("Invert y-Axis") << "invertY";
    QTest::newRow("Show coordinate system axes") << "csAxes";
    QTest::newRow("Show image main axes") << "imgAxes";
    QTest::newRow("Show grid") << "grid";
}

void CalibrationTaskTest::switchesSetOnlyTheirFlag()
{
    QFETCH(QString, which);
    Controller* controller = m_task->calibrationController();
    // Flags, boxes and names share one order, and a single index addresses all three. A new switch
    // has to be added at the same position in each.
    const auto flags = [this] {
        return QList<bool>{m_task->invertXAxis, m_task->invertYAxis, m_task->showCSAxes,
                           m_task->showImgAxes, m_task->showGrid};
    };
    const QList<QCheckBox*> boxes{controller->invertXCheck(), controller->invertYCheck(),
                                  controller->showCSAxesCheck(), controller->showImgAxesCheck(),
                                  controller->showGridCheck()};
    const QStringList names{"invertX", "invertY", "csAxes", "imgAxes", "grid"};
    const int index = static_cast<int>(names.indexOf(which));
    // Just one entry is flipped, and then all five are compared, so a box that also changes a
    // neighbour's flag is caught.
    QList<bool> expected = flags();
    expected[index] = !expected[index];
    // Turns the page by a direct call, with no scene from the server, before the panel is shown
    // and clicked.
    controller->onPatternFound(Controller::CoordinateSystemPage);
    controller->resize(300, 500);
    controller->show();
    QVERIFY(QTest::qWaitForWindowExposed(controller));
    QCheckBox* box = boxes[index];
    // On the indicator: a box is wider than its text, and only indicator and text take clicks.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(flags(), expected);
    // The second click takes the flag back, which shows that the box toggles instead of only
    // switching one way.
    box->click();
    expected[index] = !expected[index];
    QCOMPARE(flags(), expected);
    QCOMPARE(m_task->gridSize, 25.0);
    controller->gridSizeSpin()->setValue(7.0);
    QCOMPARE(m_task->gridSize, 7.0);
}

void CalibrationTaskTest::streamingAskedWhenShown()
{
    // Starts from a mask the test sets itself, so that the change seen later comes from showing
    // the view.
    m_client->setStreamingConfig(1);
    QTRY_COMPARE(streamingMask(*m_client), 1);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // The streams that come back carry the selection.
    QTRY_COMPARE(streamingMask(*m_client), View::StreamingMask);
}

void CalibrationTaskTest::streamingLeftWithTheRecorderWhileRecording()
{
    // This test needs a task that knows the recorder, so the one built by init() is replaced.
    m_task.reset();
    dolvane::recorder::FrameRecorder recorder(*m_client, dolvane::DolvaneConfig::singleton());
    m_task = std::make_unique<Task>(*m_client, *m_changes, &recorder);
    m_view = m_task->calibrationView();
    m_client->setStreamingConfig(1);
    QTRY_COMPARE(streamingMask(*m_client), 1);
    recorder.start();
    QTRY_COMPARE(streamingMask(*m_client), 15);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // During a recording the view's request is kept by the recorder instead of going to the
    // server, whose mask stays at 15.
    QCOMPARE(recorder.savedStreamingMask(), View::StreamingMask);
    // That nothing happens can't be polled for, so the test waits a while and then checks that the
    // mask is unchanged.
    QTest::qWait(300);
    QCOMPARE(streamingMask(*m_client), 15);
    // Stopping puts the kept mask into effect, which is how the view gets its streams after all.
    recorder.stop();
    QTRY_COMPARE(streamingMask(*m_client), View::StreamingMask);
    // The task was given the address of a local recorder, so it is replaced while that recorder
    // still exists.
    m_task.reset();
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    m_view = m_task->calibrationView();
}

void CalibrationTaskTest::lensActionsAreUndoStepsThatReachTheServer()
{
    // Collects the messages the actions give, for the comparison of titles at the end.
    quorva::test::ScopedPrompter prompter;
    // Reads the analyser of the server itself, not the client's copy, so a match proves that the
    // change got through.
    const auto serverCoefficients = [this] {
        return m_server->server().analyzer().getConfig().LensCorrectionParams.K1;
    };
    auto config = m_client->analyzerConfig();
    // Four different values that aren't zero: after the undo they can't be mistaken for reset
    // coefficients or for ones in the wrong order.
    config.LensCorrectionParams.K1 = {1000, -2000, 3000, -4000};
    m_client->setAnalyzerConfig(config);
    QTRY_COMPARE(serverCoefficients(), (std::array<std::int32_t, 4>{1000, -2000, 3000, -4000}));
    m_task.reset();
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    m_view = m_task->calibrationView();
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));

    m_task->resetAction()->trigger();
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Change lens correction parameters"));
    QTRY_COMPARE(serverCoefficients(), (std::array<std::int32_t, 4>{0, 0, 0, 0}));

    // An undistorted lens pattern estimates (close to) zero coefficients.
    sendScene(dolvane::test::lensPatternScene(3, 60));
    QVERIFY(waitForState(View::LensPattern));
    QTRY_COMPARE(m_task->calibrationController()->currentPage(), int(Controller::LensPatternPage));
    m_task->estimateAction()->trigger();
    QCOMPARE(m_undo->count(), 2);
    // The first undo takes back the estimate and the second the reset, which leads to the
    // coefficients from before both. The single redo below then repeats just the reset, hence the
    // zeros.
    m_undo->undo();
    m_undo->undo();
    QTRY_COMPARE(serverCoefficients(), (std::array<std::int32_t, 4>{1000, -2000, 3000, -4000}));
    m_undo->redo();
    QTRY_COMPARE(serverCoefficients(), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    QStringList titles;
    for (const auto& prompt : prompter->prompts) {
        titles << prompt.title;
    }
    // Two titles for two actions: undo and redo give no message of their own.
    QCOMPARE(titles, (QStringList{"Reset successful", "Estimation successful"}));
    // init() restores the transform but not the lens coefficients, so they are set to zero here
    // for the tests that follow.
    config.LensCorrectionParams.K1 = {};
    m_client->setAnalyzerConfig(config);
}

void CalibrationTaskTest::pagesFollowThePatternKind()
{
    Controller* controller = m_task->calibrationController();
    // Set up before the view is shown, so that the very first report is counted too.
    QSignalSpy spy(m_view, &View::patternFound);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));

    sendScene(dolvane::test::coordinatePatternScene(QPointF(270, 300), 100));
    QVERIFY(waitForState(View::CoordinateSystemPattern));
    QTRY_COMPARE(controller->currentPage(), int(Controller::CoordinateSystemPage));
    // Further frames of the same scene report nothing new.
    QTest::qWait(600);
    QCOMPARE(spy.count(), 1);

    sendScene(dolvane::test::lensPatternScene(2, 70));
    QVERIFY(waitForState(View::LensPattern));
    QTRY_COMPARE(controller->currentPage(), int(Controller::LensPatternPage));

    // A plain rectangle is a part and not a pattern, so the view has to fall back to the empty
    // state.
    sendScene(dolvane::test::partsScene({QRect(100, 100, 50, 50)}));
    QVERIFY(waitForState(View::NoPattern));
    QTRY_COMPARE(controller->currentPage(), int(Controller::NoPatternPage));
    // One signal for each change of kind, carrying the new state: 1 for the coordinate pattern, 2
    // for the lens pattern and 0 for none.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(1).at(0).toInt(), 2);
    QCOMPARE(spy.at(2).at(0).toInt(), 0);
}

void CalibrationTaskTest::pictureShowsWhatTheOptionsChoose_data()
{
    QTest::addColumn<bool>("imgAxes");
    QTest::addColumn<bool>("csAxes");
    QTest::addColumn<bool>("grid");
    // Each option is tried alone, so that a line drawn by the wrong option shows up, and then all
    // are tried together.
    QTest::newRow("nothing") << false << false << false;
    QTest::newRow("image axes") << true << false << false;
    QTest::newRow("coordinate system axes") << false << true << false;
    QTest::newRow("grid") << false << false << true;
    QTest::newRow("all") << true << true << true;
}

void CalibrationTaskTest::pictureShowsWhatTheOptionsChoose()
{
    QFETCH(bool, imgAxes);
    QFETCH(bool, csAxes);
    QFETCH(bool, grid);
    // With no parts in the scene, coloured pixels can come from the drawn lines alone.
    sendScene(dolvane::test::partsScene({}));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QVERIFY(waitForState(View::NoPattern));
    // Sampling by pixel position needs the picture laid out at nearly the full width of the view.
    QTRY_VERIFY(m_view->imageArea().width() > 600);
    m_task->showImgAxes = imgAxes;
    m_task->showCSAxes = csAxes;
    m_task->showGrid = grid;
    const QImage image = grabView();
    image.save(QStringLiteral("calibration_options.png"));
    // Image axes: green lines through the picture's centre, the robot axes run along them here
    // (the transform's origin is the image centre), the grid every 40 pixels (25 mm).
    const int green = countPixels(image, QPoint(320, 60), 2, greenish) +
                      countPixels(image, QPoint(80, 240), 2, greenish);
    QCOMPARE(green > 0, imgAxes);
    // Sampled below and to the right of the centre, while green is sampled above and to the left,
    // so with all options on each colour is looked for in its own place.
    const int axes = countPixels(image, QPoint(320, 420), 2, cyanish) +
                     countPixels(image, QPoint(560, 240), 2, cyanish);
    // These points lie on grid lines but away from both axes: x = 360 is 320 + 40, x = 200 is 320
    // - 120 and x = 440 is 320 + 120.
    const int gridLines = countPixels(image, QPoint(360, 100), 1, cyanish) +
                          countPixels(image, QPoint(200, 120), 1, cyanish) +
                          countPixels(image, QPoint(440, 400), 1, cyanish);
    // The grid also has lines through the origin, x = 320 and y = 240 here, so it colours the axis
    // points even when the axes are off.
    QCOMPARE(axes > 0, csAxes || grid);
    QCOMPARE(gridLines > 0, grid);
    // Away from every line the picture is the scene's grey.
    QCOMPARE(countPixels(image, QPoint(340, 130), 4, cyanish), 0);
}

void CalibrationTaskTest::coordinatePatternMarksDrawn()
{
    // Without the other lines, what is drawn over the scene belongs to the pattern.
    m_task->showImgAxes = m_task->showCSAxes = m_task->showGrid = false;
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    sendScene(dolvane::test::coordinatePatternScene(QPointF(270, 300), 100, &m_marks));
    QVERIFY(waitForState(View::CoordinateSystemPattern));
    const auto found = m_task->calibration().patternPoints();
    // The analyser's mark centres lie within a pixel of where the scene drew them.
    for (const auto& [point, pixel] :
         {std::pair{found.origin, m_marks.origin}, std::pair{found.xAxisPoint, m_marks.xAxisPoint},
          std::pair{found.yAxisPoint, m_marks.yAxisPoint}}) {
        const QPointF expected = dolvane::test::toImageUnits(pixel);
        // One image unit is 320 pixels, so 2.0 / 320 allows two pixels in each direction.
        QVERIFY2(near(point.x(), expected.x(), 2.0 / 320) &&
                     near(point.y(), expected.y(), 2.0 / 320),
                 qPrintable(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y())));
    }
    QTRY_VERIFY(m_view->imageArea().width() > 600);
    const QImage image = grabView();
    image.save(QStringLiteral("calibration_pattern.png"));
    for (const QPointF& pixel : {m_marks.origin, m_marks.xAxisPoint, m_marks.yAxisPoint}) {
        // Four of the 81 pixels are enough, as a thin mark covers just a small part of the square.
        QVERIFY2(countPixels(image, pixel.toPoint(), 4, magentaish) >= 4,
                 qPrintable(QStringLiteral("mark at %1, %2").arg(pixel.x()).arg(pixel.y())));
    }
    // The quarter mark is no calibration point (the labels lie above and right of theirs).
    QCOMPARE(countPixels(image, QPoint(270, 275), 3, magentaish), 0);
}

void CalibrationTaskTest::lensPatternMarksDrawn()
{
    // Axes and grid have to be off here, because their cyan would also count as the lens marks'
    // blue.
    m_task->showImgAxes = m_task->showCSAxes = m_task->showGrid = false;
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    sendScene(dolvane::test::lensPatternScene(3, 60));
    QVERIFY(waitForState(View::LensPattern));
    QTRY_VERIFY(m_view->imageArea().width() > 600);
    const QImage image = grabView();
    image.save(QStringLiteral("calibration_lens.png"));
    // A mark (and its circle) where each disc of each arm lies: undistorted here.
    for (const QPoint& direction : {QPoint(1, -1), QPoint(-1, -1), QPoint(-1, 1), QPoint(1, 1)}) {
        for (int j = 1; j <= 3; ++j) {
            // The arms run diagonally, with each step going 60 pixels in x and in y: the third
            // disc of the first arm is at (500, 60).
            const QPoint centre = QPoint(320, 240) + direction * (60 * j);
            QVERIFY2(countPixels(image, centre, 4, lensBlueish) >= 4,
                     qPrintable(QStringLiteral("disc at %1, %2").arg(centre.x()).arg(centre.y())));
        }
    }
    // Nothing beyond the arms.
    QCOMPARE(countPixels(image, QPoint(320 + 240, 240 - 240 + 20), 4, lensBlueish), 0);
}

void CalibrationTaskTest::calibrateActionReachesServerWithUndoAndRedo()
{
    quorva::test::ScopedPrompter prompter;
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    sendScene(dolvane::test::coordinatePatternScene(QPointF(270, 300), 100, &m_marks));
    QVERIFY(waitForState(View::CoordinateSystemPattern));
    // The server's own transform, kept as the state that the undo has to bring back.
    const auto before = m_server->server().database().getConfig().transform;

    // The "Transformation Setup" dialog with its defaults (manual, L = 100 mm) is accepted.
    bool accepted = false;
    // trigger() does not return while the modal dialog is open, so its acceptance is queued
    // beforehand and run by the dialog's event loop.
    QTimer::singleShot(0, [&accepted] {
        std::function<void()> accept;
        accept = [&accepted, &accept] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->accept();
                accepted = true;
            } else {
                QTimer::singleShot(20, accept);
            }
        };
        accept();
    });
    m_task->calibrateAction()->trigger();
    // Shows that the dialog really appeared; the checks below mean little without it.
    QVERIFY(accepted);
    QCOMPARE(prompter->lines(),
             QStringList{"information: Calibration successful: Calibration successful."});
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Change transformation"));

    // The server maps the marks to the robot coordinates the dialog gave them.
    const auto mapped = [this](const QPointF& pixel) {
        const auto m = m_server->server().database().getConfig().transform.CombinedMatrix;
        const QPointF p = dolvane::test::toImageUnits(pixel);
        return QPointF((m[0] * p.x() + m[1] * p.y() + m[4]) / 32768.0,
                       (m[2] * p.x() + m[3] * p.y() + m[5]) / 32768.0);
    };
    // The change takes time to reach the server, and reading before it arrives would check the old
    // transform.
    QTRY_VERIFY(m_server->server().database().getConfig().transform != before);
    const auto after = m_server->server().database().getConfig().transform;
    for (const auto& [pixel, robot] :
         {std::pair{m_marks.origin, QPointF(0, 0)}, std::pair{m_marks.xAxisPoint, QPointF(100, 0)},
          std::pair{m_marks.yAxisPoint, QPointF(0, 75)}}) {
        const QPointF r = mapped(pixel);
        // One millimetre of tolerance leaves room for the analyser's error in locating the marks.
        QVERIFY2(near(r.x(), robot.x(), 1.0) && near(r.y(), robot.y(), 1.0),
                 qPrintable(QStringLiteral("(%1, %2)").arg(r.x()).arg(r.y())));
    }

    m_undo->undo();
    QTRY_VERIFY(m_server->server().database().getConfig().transform == before);
    // The client's copy has to go back as well, not just the server's.
    QCOMPARE(m_client->databaseConfig().transform, before);
    m_undo->redo();
    QTRY_VERIFY(m_server->server().database().getConfig().transform == after);
}

void CalibrationTaskTest::calibrateWithoutPatternSaysSoAndPushesNothing()
{
    quorva::test::ScopedPrompter prompter;
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    sendScene(dolvane::test::partsScene({QRect(100, 100, 50, 50)}));
    // The state without a pattern can hold before this scene is analysed, so waiting for it would
    // prove nothing. A fixed wait gives the new frames time to arrive.
    QTest::qWait(500);
    m_task->calibrateAction()->trigger();
    QCOMPARE(prompter->prompts.size(), 1);
    QCOMPARE(prompter->prompts.at(0).kind, QStringLiteral("critical"));
    QCOMPARE(prompter->prompts.at(0).title, QStringLiteral("Error"));
    // A calibration that can't be done leaves no step behind that the user could undo.
    QCOMPARE(m_undo->count(), 0);
}

void CalibrationTaskTest::sharedViewJoinsTheTreeOnce()
{
    // The root task below builds a task of its own, so the one from init() goes first, and the
    // pointer to its view with it.
    m_task.reset();
    m_view = nullptr;
    // A QPointer turns null when its widget is destroyed, which lets the checks after the block
    // see what became of both widgets.
    QPointer<QWidget> view;
    QPointer<QWidget> modifyController;
    {
        dolvane::tasks::RootTask root({[this]() -> std::unique_ptr<dolvane::tasks::Task> {
            return std::make_unique<Task>(*m_client, *m_changes);
        }});
        auto* stack = qobject_cast<QStackedWidget*>(root.view());
        QVERIFY(stack != nullptr);
        // The task and its sub-task return the same view, and the stack may hold it just once.
        QCOMPARE(stack->count(), 1);
        // The cast is valid because the factory above creates exactly this type.
        auto* calibration = static_cast<Task*>(root.children().front().get());
        view = calibration->view();
        modifyController = calibration->children().front()->controller();
        root.setCurrentTask(calibration->children().front().get());
        QCOMPARE(stack->currentWidget(), view.data());
        // The root's widgets are never shown here, so the test asks for visibility relative to the
        // root's controller instead of isVisible().
        QVERIFY(modifyController->isVisibleTo(root.controller()));
    }
    // The root's end has to take the shared view and the sub-task's controller with it.
    QVERIFY(view.isNull());
    QVERIFY(modifyController.isNull());
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    m_view = m_task->calibrationView();
}

void CalibrationTaskTest::disconnectionClearsThePattern()
{
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    sendScene(dolvane::test::coordinatePatternScene(QPointF(270, 300), 100));
    QVERIFY(waitForState(View::CoordinateSystemPattern));
    QTRY_COMPARE(m_task->calibrationController()->currentPage(),
                 int(Controller::CoordinateSystemPage));
    m_client->disconnect();
    // Compared without waiting: the view has to drop the pattern before disconnect() returns. The
    // page may follow a little later.
    QCOMPARE(m_view->patternState(), int(View::NoPattern));
    QTRY_COMPARE(m_task->calibrationController()->currentPage(), int(Controller::NoPatternPage));
    // The not-connected picture: white around it, black frame.
    const QImage image = grabView();
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));
    // After reconnecting the same pattern is reported again.
    QVERIFY(connectClient());
    // The scene isn't sent again, as the server still plays it. The report comes because the
    // disconnection cleared the state, so the same pattern counts as new.
    QVERIFY(waitForState(View::CoordinateSystemPattern));
}

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it has to
// be included after it.
DOLVANE_TEST_MAIN(CalibrationTaskTest)
#include "CalibrationTaskTest.moc"
