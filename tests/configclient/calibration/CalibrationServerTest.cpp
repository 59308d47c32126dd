// Calibration against a camera server in this process that analyses drawn calibration scenes
// sent on its test-tool channel: calibrating from the streamed frame maps the pattern's marks to
// their known robot coordinates, a part placed at a known robot position is reported there by
// the robot's "RV O1", the lens estimate from a barrel-distorted lens pattern reduces the
// calibration's residual, an estimate out of the analyzer's range is refused without losing the
// connection, and undo and redo of both steps reach the server.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/CalibrationDialog.h"
#include "configclient/tasks/calibration/LensCorrection.h"
#include "server/Server.h"
#include "tests/configclient/ConnectClient.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/calibration/CalibrationScene.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/Exception.h"
#include "vision/analysis/Analyzer.h"
#include "vision/concurrent/Lock.h"
#include "vision/util/FixedPoint.h"

using dolvane::tasks::calibration::Calibration;
using dolvane::tasks::calibration::CalibrationDialog;
using dolvane::tasks::calibration::LensCorrection;
using dolvane::test::CalibrationScene;
using dolvane::test::PatternPlacement;
using quorva::com::client::Client;

namespace {

constexpr double Pi = 3.141592653589793;
// Marks are found to about half a pixel; at about 0.45 mm per pixel and over the pattern's
// extent that is well inside a millimetre.
constexpr double ToleranceMm = 1.0;

// The robot frame the user enters in the dialog: robot coordinates of O and X.
struct RobotFrame {
    QPointF o;
    QPointF x;

    // Robot coordinates of the pattern point (u, w) (units of |OX|; w along the pattern's Y
    // axis, a quarter turn counter-clockwise from OX in robot coordinates, or clockwise when
    // the y axis is inverted).
    QPointF robot(double u, double w, bool invertY = false) const
    {
        const QPointF d = x - o;
        const QPointF perpendicular(-d.y(), d.x());
        return o + u * d + (invertY ? -w : w) * perpendicular;
    }
    // The pattern point of a robot position.
    QPointF pattern(const QPointF& r, bool invertY = false) const
    {
        const QPointF d = x - o;
        const double d2 = d.x() * d.x() + d.y() * d.y();
        const QPointF rel = r - o;
        const double u = (rel.x() * d.x() + rel.y() * d.y()) / d2;
        const double w = (-rel.x() * d.y() + rel.y() * d.x()) / d2;
        return {u, invertY ? -w : w};
    }
};

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Counts the frames the client receives.
class FrameCounter : public quorva::util::Listener<quorva::com::client::UpdateEvent> {
public:
    std::atomic<int> frames{0};
    void onEvent(const quorva::com::client::UpdateEvent& event) override
    {
        if (event.kind == quorva::com::client::UpdateEvent::NewData) {
            ++frames;
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(PatternPlacement)
Q_DECLARE_METATYPE(RobotFrame)

class CalibrationServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void calibrationMapsMarksAndPartsToRobotCoordinates_data();
    void calibrationMapsMarksAndPartsToRobotCoordinates();
    void lensEstimateReducesTheResidual();
    void lensEstimateOutOfRangeIsRefusedAndTheConnectionStays();

private:
    bool connectClient();
    void show(const CalibrationScene& scene);
    // Waits for a frame the predicate accepts and copies it into `frame`.
    template <typename Accept> bool waitForFrame(Accept accept, int millis = 15000);
    // Waits for `count` more frames.
    bool waitForFrames(int count);
    // Calibrates from the current frame, answering the dialog with the automatic method.
    void calibrate(const RobotFrame& robot, bool invertY);
    // The largest distance of the pattern object's marks, mapped through the calibration, from
    // their known robot coordinates.
    double residual(const RobotFrame& robot, bool invertY);
    // "RV O1" on the robot port: the reported position.
    QPointF robotPosition();

    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<quorva::test::ChannelClient> m_tool;
    std::unique_ptr<Client> m_client;
    FrameCounter m_counter;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<Calibration> m_calibration;
    std::unique_ptr<LensCorrection> m_lens;
    std::unique_ptr<quorva::analysis::Frame> m_frame;
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;
};

void CalibrationServerTest::initTestCase()
{
    m_server = std::make_unique<dolvane::test::InProcessServer>();
    m_tool = std::make_unique<quorva::test::ChannelClient>(m_server->tirselPort());
    QVERIFY(m_tool->hello());
    m_client = std::make_unique<Client>();
    m_client->addListener(&m_counter);
    QVERIFY(connectClient());
    // Binarized image and frame, as the calibration view asks for them.
    m_client->setStreamingConfig(6);
    // As set up for calibrating: the plate is larger than a part, and the marks' outlines are
    // kept close to the holes so their centres are exact.
    auto analyzer = m_client->analyzerConfig();
    analyzer.MaxPolygonSize = 160000;
    analyzer.MaxPolygonError = 160;
    m_client->setAnalyzerConfig(analyzer);
    m_frame = std::make_unique<quorva::analysis::Frame>();
}

void CalibrationServerTest::cleanupTestCase()
{
    m_client->removeListenerAndWait(&m_counter);
    m_client.reset();
    m_tool.reset();
    m_server.reset();
}

bool CalibrationServerTest::connectClient()
{
    return dolvane::test::connectClient(*m_client, m_server->port());
}

void CalibrationServerTest::init()
{
    m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_calibration = std::make_unique<Calibration>(*m_client, *m_changes);
    m_lens = std::make_unique<LensCorrection>(*m_client, *m_changes);
}

void CalibrationServerTest::cleanup()
{
    m_lens.reset();
    m_calibration.reset();
    m_changes.reset();
    m_undo.reset();
    // Every test starts from an uncalibrated camera without lens correction.
    auto analyzer = m_client->analyzerConfig();
    analyzer.LensCorrectionParams = {};
    m_client->setAnalyzerConfig(analyzer);
    auto database = m_client->databaseConfig();
    database.transform = {};
    m_client->setDatabaseConfig(database);
    m_prompter.reset();
}

void CalibrationServerTest::show(const CalibrationScene& scene)
{
    QVERIFY(m_tool->send("SetCameraSource", scene.body()));
}

template <typename Accept> bool CalibrationServerTest::waitForFrame(Accept accept, int millis)
{
    for (int waited = 0; waited < millis; waited += 50) {
        {
            quorva::concurrent::Lock lock(m_client->dataLock);
            *m_frame = m_client->frame;
        }
        if (accept(*m_frame)) {
            return true;
        }
        QTest::qWait(50);
    }
    // What the camera saw instead, for the failure's message.
    qWarning("%d frames received, the last with %d objects", m_counter.frames.load(),
             m_frame->ObjectCount);
    for (int i = 0; i < m_frame->ObjectCount; ++i) {
        const auto& object = m_frame->Objects[static_cast<std::size_t>(i)];
        QString holes;
        for (int j = 0; j < object.InnerContourCount; ++j) {
            const auto& inner = object.InnerContours[static_cast<std::size_t>(j)];
            holes += QStringLiteral(" (%1, %2 L%3)")
                         .arg(quorva::util::pointX(inner.Position))
                         .arg(quorva::util::pointY(inner.Position))
                         .arg(inner.Length);
        }
        qWarning("object %d at (%d, %d), %d holes:%s", i,
                 quorva::util::pointX(object.Polygon.Position),
                 quorva::util::pointY(object.Polygon.Position), object.InnerContourCount,
                 qPrintable(holes));
    }
    return false;
}

bool CalibrationServerTest::waitForFrames(int count)
{
    const int target = m_counter.frames.load() + count;
    return QTest::qWaitFor([&] { return m_counter.frames.load() >= target; }, 15000);
}

void CalibrationServerTest::calibrate(const RobotFrame& robot, bool invertY)
{
    bool answered = false;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<CalibrationDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialog->findChild<QRadioButton*>("automaticButton")->setChecked(true);
        dialog->findChild<QDoubleSpinBox*>("originXSpin")->setValue(robot.o.x());
        dialog->findChild<QDoubleSpinBox*>("originYSpin")->setValue(robot.o.y());
        dialog->findChild<QDoubleSpinBox*>("xPointXSpin")->setValue(robot.x.x());
        dialog->findChild<QDoubleSpinBox*>("xPointYSpin")->setValue(robot.x.y());
        QTest::mouseClick(
            dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
        answered = true;
    });
    m_calibration->calibrate(*m_frame, false, invertY);
    QVERIFY(answered);
}

double CalibrationServerTest::residual(const RobotFrame& robot, bool invertY)
{
    const QTransform toRobot = m_calibration->transform().combinedMatrix;
    const auto marks = CalibrationScene::patternMarks();
    double worst = 0.0;
    for (int i = 0; i < m_frame->ObjectCount; ++i) {
        const auto& object = m_frame->Objects[static_cast<std::size_t>(i)];
        if (object.InnerContourCount < 10) {
            continue;
        }
        for (int j = 0; j < object.InnerContourCount; ++j) {
            const auto outer = object.Polygon.Position;
            const auto inner = object.InnerContours[static_cast<std::size_t>(j)].Position;
            using quorva::util::pointX;
            using quorva::util::pointY;
            const QPointF image((pointX(outer) + pointX(inner)) / 16384.0,
                                (pointY(outer) + pointY(inner)) / 16384.0);
            const QPointF r = toRobot.map(image);
            double nearest = 1e9;
            for (const auto& mark : marks) {
                nearest = std::min(nearest, distance(r, robot.robot(mark.u, mark.w, invertY)));
            }
            worst = std::max(worst, nearest);
        }
    }
    return worst;
}

QPointF CalibrationServerTest::robotPosition()
{
    quorva::test::WireClient telnet(m_server->options().telnetPort);
    if (!telnet.connected()) {
        return {qQNaN(), qQNaN()};
    }
    const auto line = [&telnet]() {
        std::string text;
        while (text.empty() || text.back() != '\n') {
            const auto byte = telnet.receive(1, quorva::test::Millis(15000));
            if (!byte) {
                break;
            }
            text += *byte;
        }
        return QString::fromStdString(text);
    };
    line(); // greeting
    telnet.send("RV O1\r\n");
    const QString reply = line();
    const QRegularExpression position(QStringLiteral("\\(([-0-9.]+), ([-0-9.]+),"));
    const auto match = position.match(reply);
    if (!match.hasMatch()) {
        qWarning() << "RV O1 answered" << reply;
        return {qQNaN(), qQNaN()};
    }
    telnet.send("EXIT\r\n");
    telnet.waitForClose();
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

void CalibrationServerTest::calibrationMapsMarksAndPartsToRobotCoordinates_data()
{
    QTest::addColumn<PatternPlacement>("placement");
    QTest::addColumn<RobotFrame>("robot");
    QTest::addColumn<bool>("invertY");
    QTest::addColumn<QPointF>("part"); // robot position of the part, mm
    QTest::newRow("square to the image, robot on the pattern")
        << PatternPlacement{{200, 330}, 240, 0} << RobotFrame{{0, 0}, {100, 0}} << false
        << QPointF(60, 40);
    QTest::newRow("turned and moved, robot turned and moved")
        << PatternPlacement{{230, 360}, 220, -25} << RobotFrame{{50, -20}, {130, 40}} << false
        << QPointF(70, 30);
    QTest::newRow("y axis inverted") << PatternPlacement{{200, 330}, 240, 10}
                                     << RobotFrame{{-40, 10}, {60, 10}} << true << QPointF(0, -20);
}

void CalibrationServerTest::calibrationMapsMarksAndPartsToRobotCoordinates()
{
    QFETCH(PatternPlacement, placement);
    QFETCH(RobotFrame, robot);
    QFETCH(bool, invertY);
    QFETCH(QPointF, part);

    CalibrationScene scene;
    scene.addPattern(placement);
    show(scene);
    const QPointF expectedO = CalibrationScene::patternPixel(placement, 0, 0);
    QVERIFY(waitForFrame([&](const quorva::analysis::Frame& frame) {
        Calibration::PatternPoints points;
        if (!m_calibration->findPattern(frame, points)) {
            return false;
        }
        const QPointF o(points.origin.x() * 320 + 320, points.origin.y() * 320 + 240);
        return distance(o, expectedO) < 3.0;
    }));
    const auto before = m_server->server().database().getConfig().transform;

    calibrate(robot, invertY);
    QCOMPARE((*m_prompter)->lines(),
             QStringList{"information: Calibration successful: Calibration successful."});
    const auto calibrated = Calibration::toCameraTransform(m_calibration->transform());
    QTRY_COMPARE(m_server->server().database().getConfig().transform, calibrated);
    QVERIFY2(residual(robot, invertY) < ToleranceMm,
             qPrintable(QString::number(residual(robot, invertY))));

    // A part where the robot's position `part` lies on the pattern's plane.
    const QPointF at = robot.pattern(part, invertY);
    CalibrationScene partScene;
    partScene.addSquare(CalibrationScene::patternPixel(placement, at.x(), at.y()), 20);
    show(partScene);
    QVERIFY(waitForFrame([](const quorva::analysis::Frame& f) {
        return f.ObjectCount == 1 && f.Objects[0].InnerContourCount == 0;
    }));
    const QPointF reported = robotPosition();
    QVERIFY2(distance(reported, part) < ToleranceMm,
             qPrintable(QStringLiteral("RV O1 at %1, %2").arg(reported.x()).arg(reported.y())));

    // Undo gives the server the previous transform back, redo the calibrated one.
    m_undo->undo();
    QTRY_COMPARE(m_server->server().database().getConfig().transform, before);
    QCOMPARE(Calibration::toCameraTransform(m_calibration->transform()), before);
    m_undo->redo();
    QTRY_COMPARE(m_server->server().database().getConfig().transform, calibrated);
}

void CalibrationServerTest::lensEstimateReducesTheResidual()
{
    constexpr double Kappa = 0.15;
    const PatternPlacement placement{{170, 360}, 280, -8};
    const RobotFrame robot{{0, 0}, {120, 0}};
    CalibrationScene scene(Kappa);
    scene.addPattern(placement);
    const QPointF drawnO = scene.drawnPixel(CalibrationScene::patternPixel(placement, 0, 0));
    const auto patternAtO = [&](const quorva::analysis::Frame& frame) {
        Calibration::PatternPoints points;
        return m_calibration->findPattern(frame, points) &&
               distance(QPointF(points.origin.x() * 320 + 320, points.origin.y() * 320 + 240),
                        drawnO) < 3.0;
    };
    show(scene);
    QVERIFY(waitForFrame(patternAtO));
    calibrate(robot, false);
    const double distorted = residual(robot, false);
    qInfo("largest mark residual without lens correction: %.2f mm", distorted);

    CalibrationScene lensScene(Kappa);
    lensScene.addLensPattern(4, 0.22);
    show(lensScene);
    QVERIFY(waitForFrame([&](const quorva::analysis::Frame& frame) {
        return frame.ObjectCount == 17 && m_lens->findPattern(frame);
    }));
    const int steps = m_undo->count();
    (*m_prompter)->clear();
    m_lens->estimateDistortion(*m_frame);
    QCOMPARE((*m_prompter)->lines(),
             QStringList{"information: Estimation successful: Estimation of lens "
                         "distortion/correction parameters finished successfully."});
    QCOMPARE(m_undo->count(), steps + 1);
    const LensCorrection::Coefficients estimate = m_lens->coefficients();
    for (const std::int32_t k : estimate) {
        // Near kappa: the estimate takes the nearest mark as undistorted.
        QVERIFY2(std::abs(quorva::util::fromQ30(k) - Kappa) < 0.3 * Kappa,
                 qPrintable(QString::number(quorva::util::fromQ30(k))));
    }
    QTRY_COMPARE(m_server->server().analyzer().getConfig().LensCorrectionParams.K1, estimate);

    // The same pattern once the analyzer corrects the lens.
    show(scene);
    QVERIFY(waitForFrames(3));
    QVERIFY(waitForFrame([&](const quorva::analysis::Frame& frame) {
        return frame.ObjectCount == 1 && frame.Objects[0].InnerContourCount >= 10;
    }));
    (*m_prompter)->clear();
    calibrate(robot, false);
    QCOMPARE((*m_prompter)->lines(),
             QStringList{"information: Calibration successful: Calibration successful."});
    const double corrected = residual(robot, false);
    qInfo("largest mark residual: %.2f mm distorted, %.2f mm with the lens corrected", distorted,
          corrected);
    // Uncorrected, the marks away from O, X and Y miss the tolerance; corrected they are well
    // inside it.
    QVERIFY(distorted > ToleranceMm);
    QVERIFY(corrected < 0.5 * distorted);
    QVERIFY(corrected < 0.5 * ToleranceMm);

    // A part far out on the plate, where the distortion is largest, is reported in place.
    const QPointF part(110, 75);
    const QPointF at = robot.pattern(part);
    CalibrationScene partScene(Kappa);
    partScene.addSquare(CalibrationScene::patternPixel(placement, at.x(), at.y()), 20);
    show(partScene);
    QVERIFY(waitForFrame([](const quorva::analysis::Frame& f) {
        return f.ObjectCount == 1 && f.Objects[0].InnerContourCount == 0;
    }));
    const QPointF reported = robotPosition();
    QVERIFY2(distance(reported, part) < ToleranceMm,
             qPrintable(QStringLiteral("RV O1 at %1, %2").arg(reported.x()).arg(reported.y())));

    // Undo of the calibration, then of the estimate: the server's analyzer is back at zero;
    // redo sends the estimate again.
    m_undo->undo();
    m_undo->undo();
    QTRY_COMPARE(m_server->server().analyzer().getConfig().LensCorrectionParams.K1,
                 LensCorrection::Coefficients{});
    QCOMPARE(m_lens->coefficients(), LensCorrection::Coefficients{});
    m_undo->redo();
    QTRY_COMPARE(m_server->server().analyzer().getConfig().LensCorrectionParams.K1, estimate);
}

void CalibrationServerTest::lensEstimateOutOfRangeIsRefusedAndTheConnectionStays()
{
    // Arms whose outer marks lie far too close: k = (2 * 0.3 - 0.5) / 0.5^3 = 0.8, which fits the
    // coefficient's 32 bits but would push the analyzer's factor beyond 16 bits at the corner.
    CalibrationScene scene;
    scene.addLensPattern(QList<double>{0.3, 0.5});
    show(scene);
    QVERIFY(waitForFrame([&](const quorva::analysis::Frame& frame) {
        return frame.ObjectCount == 9 && m_lens->findPattern(frame);
    }));
    const int steps = m_undo->count();
    m_lens->estimateDistortion(*m_frame);
    QCOMPARE((*m_prompter)->prompts.size(), 1);
    QCOMPARE((*m_prompter)->prompts[0].kind, QStringLiteral("critical"));
    QCOMPARE((*m_prompter)->prompts[0].title, QStringLiteral("Error"));
    QCOMPARE(m_undo->count(), steps);
    QCOMPARE(m_client->analyzerConfig().LensCorrectionParams.K1, LensCorrection::Coefficients{});
    // The server's analyzer would have refused these coefficients (and dropped the client).
    auto refused = m_client->analyzerConfig();
    for (std::size_t q = 0; q < 4; ++q) {
        refused.LensCorrectionParams.K1[q] =
            quorva::util::toQ30(LensCorrection::estimate(m_lens->pattern())[q]);
    }
    QVERIFY_THROWS_EXCEPTION(quorva::Exception,
                             quorva::analysis::Analyzer::checkConfig(refused, 640, 480));
    // Past a keep-alive tick the connection is still there and the server still analyses.
    QVERIFY(waitForFrames(25));
    QCOMPARE(m_client->state(), Client::Connected);
    QCOMPARE(m_server->server().analyzer().getConfig().LensCorrectionParams.K1,
             LensCorrection::Coefficients{});
}

DOLVANE_TEST_MAIN(CalibrationServerTest)
#include "CalibrationServerTest.moc"
