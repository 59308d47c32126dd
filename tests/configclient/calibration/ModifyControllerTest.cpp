// The "Modify" panel of the calibration task against a camera server in this process: it shows
// the client's transform without pushing anything, every change is one "Change transformation"
// step that reaches the server and is undone and redone there, "Reset" pushes one step per
// changed widget plus one, a scale of 1000 reaches config.xml unwrapped, and a result the camera
// cannot represent is refused with the "Error" box while the connection stays.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QUndoStack>
#include <cmath>
#include <memory>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/TransformMatrices.h"
#include "configclient/tasks/calibration/modify/Controller.h"
#include "configclient/tasks/calibration/modify/Task.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/support/gui/ScriptedPrompter.h"

using dolvane::tasks::calibration::Calibration;
using dolvane::tasks::calibration::TransformMatrices;
using dolvane::tasks::calibration::modify::Controller;
using quorva::com::client::Client;
using quorva::database::Transform;

namespace {

constexpr std::int32_t One = 32768;

Transform withBase(double factor)
{
    Transform transform;
    const auto v = static_cast<std::int32_t>(factor * One);
    transform.BaseMatrix = {v, 0, 0, v, 0, 0};
    transform.CombinedMatrix = transform.BaseMatrix;
    return transform;
}

// A record value of config.xml, e.g. "ScaleX" or the x of the CombinedMatrix's column0.
double xmlValue(const QString& xml, const QString& pattern)
{
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    const auto match = re.match(xml);
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

} // namespace

class ModifyControllerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelShowsTheClientsTransformWithoutPushing();
    void scaleChangeIsOneStepThatReachesTheServer();
    void resetPushesOneStepPerChangedWidgetPlusOne_data();
    void resetPushesOneStepPerChangedWidgetPlusOne();
    void rotateFirstWithFlippedAxes();
    void outOfRangeResultIsRefusedAndTheConnectionStays();
    void scaleOf1000ReachesConfigXmlUnwrapped();

private:
    // A calibration (which takes the client's transform when made) and its panel.
    void makePanel(double base);
    void setServerTransform(const Transform& transform);
    Transform serverTransform() { return m_server->server().database().getConfig().transform; }

    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<Calibration> m_calibration;
    std::unique_ptr<Controller> m_controller;
};

void ModifyControllerTest::initTestCase()
{
    m_server = std::make_unique<dolvane::test::InProcessServer>();
    m_client = std::make_unique<Client>();
    m_server->connect(*m_client);
    QCOMPARE(m_client->state(), Client::Connected);
}

void ModifyControllerTest::init()
{
    makePanel(2.0);
}

void ModifyControllerTest::makePanel(double base)
{
    cleanup();
    setServerTransform(withBase(base));
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_calibration = std::make_unique<Calibration>(*m_client, *m_changes);
    m_controller = std::make_unique<Controller>(*m_calibration);
    QCOMPARE(m_undo->count(), 0);
}

void ModifyControllerTest::cleanup()
{
    m_controller.reset();
    m_calibration.reset();
    m_changes.reset();
    m_undo.reset();
}

void ModifyControllerTest::setServerTransform(const Transform& transform)
{
    auto config = m_client->databaseConfig();
    config.transform = transform;
    m_client->setDatabaseConfig(config);
    QTRY_VERIFY(serverTransform() == transform);
}

void ModifyControllerTest::panelShowsTheClientsTransformWithoutPushing()
{
    Transform transform = withBase(2.0);
    transform.ScaleX = 32769; // 1.00003 shows with two decimals
    transform.ScaleY = 2 * One;
    transform.OffsetX = -5 * One / 2;
    transform.OffsetY = 100 * One;
    transform.Rotation = 90 * One;
    transform.FlipAxes = true;
    transform.RotateFirst = true;
    auto config = m_client->databaseConfig();
    config.transform = transform;
    m_client->setDatabaseConfig(config);
    QTRY_COMPARE(m_controller->rotationSpin()->value(), 90.0);
    QCOMPARE(m_controller->scaleXSpin()->text(), QStringLiteral("1.00"));
    QCOMPARE(m_controller->scaleYSpin()->value(), 2.0);
    QCOMPARE(m_controller->offsetXSpin()->value(), -2.5);
    QCOMPARE(m_controller->offsetXSpin()->text(), QStringLiteral("-2.50 mm"));
    QCOMPARE(m_controller->offsetYSpin()->value(), 100.0);
    QCOMPARE(m_controller->rotationSpin()->text(), QStringLiteral("90.00 \u00B0"));
    QVERIFY(m_controller->flipAxesCheck()->isChecked());
    QVERIFY(m_controller->rotateFirstButton()->isChecked());
    QCOMPARE(m_undo->count(), 0);

    // Back to a fresh calibration's values.
    setServerTransform(withBase(2.0));
    QTRY_COMPARE(m_controller->rotationSpin()->value(), 0.0);
    QCOMPARE(m_controller->scaleXSpin()->text(), QStringLiteral("1.00"));
    QCOMPARE(m_controller->offsetYSpin()->text(), QStringLiteral("0.00 mm"));
    QVERIFY(!m_controller->flipAxesCheck()->isChecked());
    QVERIFY(m_controller->translateFirstButton()->isChecked());
    QCOMPARE(m_undo->count(), 0);
}

void ModifyControllerTest::scaleChangeIsOneStepThatReachesTheServer()
{
    const Transform before = serverTransform();
    m_controller->scaleXSpin()->setValue(2.0);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Change transformation"));
    // base 2, scale x 2: x' = 4x, y' = 2y.
    QTRY_COMPARE(serverTransform().CombinedMatrix,
                 (Transform::Matrix{4 * One, 0, 0, 2 * One, 0, 0}));
    QCOMPARE(serverTransform().ScaleX, 2 * One);
    QCOMPARE(serverTransform().BaseMatrix, before.BaseMatrix);
    QCOMPARE(m_calibration->transform().scaleX, 2.0);

    m_undo->undo();
    QTRY_VERIFY(serverTransform() == before);
    QTRY_COMPARE(m_controller->scaleXSpin()->value(), 1.0);
    QCOMPARE(m_undo->count(), 1); // the panel following the undo pushes nothing
    m_undo->redo();
    QTRY_COMPARE(serverTransform().ScaleX, 2 * One);
    QTRY_COMPARE(m_controller->scaleXSpin()->value(), 2.0);
    QCOMPARE(m_undo->index(), 1);
}

void ModifyControllerTest::resetPushesOneStepPerChangedWidgetPlusOne_data()
{
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<int>("steps");
    QTest::newRow("already neutral") << 1.0 << 0.0 << false << 1;
    QTest::newRow("scale x 2 and rotation 90") << 2.0 << 90.0 << false << 3;
    QTest::newRow("scale, rotation and flip") << 2.0 << 90.0 << true << 4;
}

void ModifyControllerTest::resetPushesOneStepPerChangedWidgetPlusOne()
{
    QFETCH(double, scaleX);
    QFETCH(double, rotation);
    QFETCH(bool, flip);
    QFETCH(int, steps);
    Transform transform = withBase(2.0);
    transform.ScaleX = static_cast<std::int32_t>(scaleX * One);
    transform.Rotation = static_cast<std::int32_t>(rotation * One);
    transform.FlipAxes = flip;
    setServerTransform(transform);
    m_controller->refresh();
    QCOMPARE(m_controller->scaleXSpin()->value(), scaleX);
    QCOMPARE(m_undo->count(), 0);
    m_controller->resetButton()->click();
    QCOMPARE(m_undo->count(), steps);
    QTRY_VERIFY(serverTransform() == withBase(2.0));
}

void ModifyControllerTest::rotateFirstWithFlippedAxes()
{
    m_controller->rotateFirstButton()->setChecked(true);
    m_controller->offsetXSpin()->setValue(10.0);
    m_controller->flipAxesCheck()->setChecked(true);
    QCOMPARE(m_undo->count(), 3);
    // The base maps (u, v) to (2u, 2v) = (x, y); the result is (y, x - 10). On the wire -10
    // becomes trunc(-10 * 32768 + 0.5), one above -10 * 32768.
    const QTransform combined = m_calibration->transform().combinedMatrix;
    const QPointF mapped = combined.map(QPointF(3.0, 5.0));
    QCOMPARE(mapped, QPointF(10.0, 6.0 - 10.0));
    QTRY_COMPARE(serverTransform().CombinedMatrix,
                 (Transform::Matrix{0, 2 * One, 2 * One, 0, 0, -10 * One + 1}));
    QVERIFY(serverTransform().RotateFirst);
    QVERIFY(serverTransform().FlipAxes);
}

void ModifyControllerTest::outOfRangeResultIsRefusedAndTheConnectionStays()
{
    quorva::test::ScopedPrompter prompter;
    const Transform before = serverTransform();
    // Base 2 times 1000 is beyond what the camera represents (511.98).
    m_controller->scaleXSpin()->setValue(1000.0);
    QCOMPARE(prompter->prompts.size(), 1);
    QCOMPARE(prompter->prompts.at(0).kind, QStringLiteral("critical"));
    QCOMPARE(prompter->prompts.at(0).title, QStringLiteral("Error"));
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE(m_controller->scaleXSpin()->value(), 1.0);
    QCOMPARE(m_calibration->transform().scaleX, 1.0);
    QTest::qWait(300);
    QCOMPARE(m_client->state(), Client::Connected);
    QVERIFY(serverTransform() == before);
    // A value in range still goes through afterwards.
    m_controller->scaleXSpin()->setValue(100.0);
    QCOMPARE(m_undo->count(), 1);
    QTRY_COMPARE(serverTransform().ScaleX, 100 * One);
}

void ModifyControllerTest::scaleOf1000ReachesConfigXmlUnwrapped()
{
    quorva::test::ScopedPrompter prompter;
    // A base small enough that 1000 times it stays in the camera's range, taken by a
    // calibration made now (it follows whole databases, not configuration notices).
    makePanel(0.25);
    m_controller->scaleXSpin()->setValue(1000.0);
    QCOMPARE(m_undo->count(), 1);
    QTRY_COMPARE(serverTransform().ScaleX, 1000 * One);
    QCOMPARE(serverTransform().CombinedMatrix[0], 250 * One);
    QCOMPARE(m_controller->scaleXSpin()->value(), 1000.0);
    QVERIFY(prompter->prompts.isEmpty());

    // The server writes config.xml when the client leaves.
    m_client->disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(
        xmlValue(m_server->configXml(), QStringLiteral("<ScaleX>([^<]*)</ScaleX>")) == 1000.0,
        10000);
    const QString xml = m_server->configXml();
    QCOMPARE(xmlValue(xml, QStringLiteral("<CombinedMatrix>\\s*<column0>\\s*<x>([^<]*)</x>")),
             250.0);
    QCOMPARE(xmlValue(xml, QStringLiteral("<BaseMatrix>\\s*<column0>\\s*<x>([^<]*)</x>")), 0.25);
    m_server->connect(*m_client);
    QCOMPARE(m_client->state(), Client::Connected);
}

DOLVANE_TEST_MAIN(ModifyControllerTest)
#include "ModifyControllerTest.moc"
