// The database task against a camera server in this process that analyses a known scene of two
// different parts sent on its test-tool channel: a part selected in the view and learned is
// matched in the next frames (identifier, rotation, robot position) while the other is not; the
// template's grip point and rotation edited in the dialog move the result; every step is undone
// and redone with the server's database following, and the server's config.xml lists the
// templates after the disconnect. A full database and an exhausted ID range refuse a new
// template, and a list rebuilt after an undo leaves nothing selected for Delete.

#include <QAction>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
#include <QUndoStack>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

#include "client/Client.h"
#include "client/analysis/FrameHelpers.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/database/Controller.h"
#include "configclient/tasks/database/Task.h"
#include "configclient/tasks/database/TemplateDialog.h"
#include "configclient/tasks/database/View.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/database/ShapesScene.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/concurrent/Lock.h"
#include "vision/util/FixedPoint.h"

using dolvane::tasks::database::Task;
using dolvane::tasks::database::TemplateDialog;
using quorva::com::client::Client;
using quorva::database::Template;

namespace {

// The L at the left, the plate at the right turned by 30 degrees; pixels of the 640 x 480
// scene, which the 640 x 480 view shows 1:1.
const QPointF LAt(190, 200);
const QPointF PlateAt(450, 320);
// Scene points inside each part.
const QPoint InL(150, 150);
const QPoint InPlate(430, 340);

// Tolerances of the results: rotation 0.03 rad (Q15), position 1.5 pixels (image units).
constexpr double RotationTolerance = 0.03;
constexpr double PositionTolerance = 1.5 / 320.0;

std::string scene(double lDegrees)
{
    return dolvane::test::shapesScene(
        {{dolvane::test::lShape(), {}, LAt, lDegrees},
         {dolvane::test::plate(), dolvane::test::plateHole(), PlateAt, 30.0}});
}

// The length-weighted centre of a closed outline, the point the results report for a grip point
// at the template's origin; in image units.
QPointF outlineCentre(const QPolygonF& outline, const QPointF& at, double degrees)
{
    QTransform place;
    place.translate(at.x(), at.y());
    place.rotate(degrees);
    const QPolygonF placed = place.map(outline);
    QPointF sum;
    double length = 0;
    for (int i = 0; i < placed.size(); ++i) {
        const QPointF a = placed[i];
        const QPointF b = placed[(i + 1) % placed.size()];
        const double l = std::hypot(b.x() - a.x(), b.y() - a.y());
        sum += (a + b) / 2 * l;
        length += l;
    }
    const QPointF centre = sum / length;
    return QPointF((centre.x() - 320) / 320, (centre.y() - 240) / 320);
}

quorva::analysis::PackedPoint q14(const QPoint& pixel)
{
    return quorva::util::packPoint(static_cast<std::int16_t>((pixel.x() - 320) * 16384 / 320),
                                   static_cast<std::int16_t>((pixel.y() - 240) * 16384 / 320));
}

// One part's result in the client's latest frame.
struct Result {
    bool found = false;
    std::int32_t objectId = -1;
    std::int32_t templateId = -1;
    double rotation = 0; // radians
    QPointF position;    // image units (identity calibration)
    int error = 0;
};

Result resultAt(Client& client, const QPoint& pixel)
{
    quorva::concurrent::Lock lock(client.dataLock);
    const auto* object = quorva::analysis::objectAt(client.frame, q14(pixel));
    if (object == nullptr) {
        return {};
    }
    const auto index = static_cast<std::size_t>(object - client.frame.Objects.data());
    if (static_cast<int>(index) >= client.matchings.count) {
        return {};
    }
    const auto& m = client.matchings.Matching[index];
    return {true,
            object->ID,
            m.TemplateID,
            m.Rotation / 32768.0,
            QPointF(m.PositionX / 2097152.0, m.PositionY / 2097152.0),
            m.Error};
}

double angleDistance(double a, double b)
{
    return std::abs(std::remainder(a - b, 2 * std::numbers::pi));
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

QList<int> serverIds(quorva::com::server::Server& server)
{
    QList<int> out;
    for (const Template& t : server.database().templates()) {
        out << t.ID;
    }
    return out;
}

// Rotation of the server's first template; none gives the int32 minimum.
std::int32_t firstRotation(quorva::com::server::Server& server)
{
    const std::vector<Template> templates = server.database().templates();
    return templates.empty() ? INT32_MIN : templates.front().Rotation;
}

QList<int> configXmlIds(const QString& xml)
{
    QList<int> out;
    static const QRegularExpression id(QStringLiteral("<Template>\\s*<ID>(-?\\d+)</ID>"));
    for (const auto& match : id.globalMatch(xml)) {
        out << match.captured(1).toInt();
    }
    return out;
}

} // namespace

class DatabaseServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void learnMatchEditUndoRedoRemove();
    void newTemplateRefused_data();
    void newTemplateRefused();
    void staleSelectionRemovesNothing();
    void selectionFollowsTheFrame();

private:
    void sendScene(double lDegrees);
    // Clicks the part in the view; its object is selected.
    void select(const QPoint& pixel);
    // Learns the selected object with the dialog accepted as it opens.
    void learn();
    void waitForTemplates(const QList<int>& ids);

    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<quorva::test::ChannelClient> m_tool;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<Task> m_task;
    std::unique_ptr<quorva::test::ScopedPrompter> m_prompter;
};

void DatabaseServerTest::initTestCase()
{
    m_server = std::make_unique<dolvane::test::InProcessServer>();
    m_tool = std::make_unique<quorva::test::ChannelClient>(m_server->tirselPort());
    QVERIFY(m_tool->hello());
    sendScene(0);
    m_client = std::make_unique<Client>();
    m_server->connect(*m_client);
}

void DatabaseServerTest::cleanupTestCase()
{
    m_client.reset();
    m_tool.reset();
    m_server.reset();
}

void DatabaseServerTest::sendScene(double lDegrees)
{
    QVERIFY(m_tool->send("SetCameraSource", scene(lDegrees)));
}

void DatabaseServerTest::init()
{
    if (m_client->state() != Client::Connected) {
        m_server->connect(*m_client);
    }
    // Every case starts from an empty database, also after one that kept the server's.
    m_client->setDatabase(quorva::database::Database());
    QTRY_COMPARE_WITH_TIMEOUT(serverIds(m_server->server()), QList<int>{}, 10000);
    m_undo = std::make_unique<QUndoStack>();
    m_undo->setUndoLimit(20);
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    m_prompter = std::make_unique<quorva::test::ScopedPrompter>();
    QWidget* view = m_task->databaseView();
    view->resize(640, 480);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTRY_VERIFY_WITH_TIMEOUT(resultAt(*m_client, InL).found, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(resultAt(*m_client, InPlate).found, 15000);
}

void DatabaseServerTest::cleanup()
{
    m_task.reset();
    m_changes.reset();
    m_undo.reset();
    m_prompter.reset();
}

void DatabaseServerTest::select(const QPoint& pixel)
{
    QTest::mouseClick(m_task->databaseView(), Qt::LeftButton, {}, pixel);
    QCOMPARE(m_task->selectedObjectId, resultAt(*m_client, pixel).objectId);
    QVERIFY(m_task->selectedObjectId >= 0);
    QVERIFY(m_task->createTemplateAction->isEnabled());
}

void DatabaseServerTest::learn()
{
    m_task->runDialog = [](TemplateDialog&) { return true; };
    m_task->createTemplateAction->trigger();
}

void DatabaseServerTest::waitForTemplates(const QList<int>& ids)
{
    QTRY_COMPARE_WITH_TIMEOUT(serverIds(m_server->server()), ids, 10000);
}

void DatabaseServerTest::learnMatchEditUndoRedoRemove()
{
    // A click beside every part selects nothing.
    QTest::mouseClick(m_task->databaseView(), Qt::LeftButton, {}, QPoint(600, 40));
    QCOMPARE(m_task->selectedObjectId, -1);
    QVERIFY(!m_task->createTemplateAction->isEnabled());

    // Learn the L: the dialog opens on the learned template.
    select(InL);
    m_task->runDialog = [](TemplateDialog& dialog) {
        const Template& t = dialog.editedTemplate();
        return t.ID == 0 && t.Rotation == 0 && t.Height == 327680 && t.GripPoint == 0 &&
               t.GripHeight == 0 && std::abs(t.GripRotation - 51472) <= 1 &&
               t.ConsiderInnerContours;
    };
    m_task->createTemplateAction->trigger();
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Modify database: Add template"));
    waitForTemplates({0});

    // The next frames match the L to template 0 at its outline's centre; the plate stays
    // unmatched.
    QTRY_COMPARE_WITH_TIMEOUT(resultAt(*m_client, InL).templateId, 0, 10000);
    const Result learned = resultAt(*m_client, InL);
    QVERIFY2(
        distance(learned.position, outlineCentre(dolvane::test::lShape(), LAt, 0)) <
            PositionTolerance,
        qPrintable(QStringLiteral("%1 %2").arg(learned.position.x()).arg(learned.position.y())));
    QCOMPARE(resultAt(*m_client, InPlate).templateId, -1);

    // The L turned by 40 degrees is still template 0, its rotation 40 degrees further.
    sendScene(40);
    const QPoint inTurnedL =
        QTransform().translate(LAt.x(), LAt.y()).rotate(40).map(QPoint(-40, -40));
    QTRY_VERIFY_WITH_TIMEOUT(resultAt(*m_client, inTurnedL).templateId == 0 &&
                                 angleDistance(resultAt(*m_client, inTurnedL).rotation,
                                               learned.rotation + 40 * std::numbers::pi / 180) <
                                     RotationTolerance,
                             10000);
    QVERIFY(distance(resultAt(*m_client, inTurnedL).position,
                     outlineCentre(dolvane::test::lShape(), LAt, 40)) < PositionTolerance);
    QCOMPARE(resultAt(*m_client, InPlate).templateId, -1);
    sendScene(0);
    QTRY_VERIFY_WITH_TIMEOUT(
        distance(resultAt(*m_client, InL).position, learned.position) < PositionTolerance, 10000);

    // Edit in the dialog: rotation 90 degrees and a grip point clicked a quarter of an image unit
    // right of the origin in the preview.
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 1);
    m_task->templateList()->listView()->setCurrentIndex(
        m_task->templateList()->model().index(0, 0));
    QCOMPARE(m_task->selectedTemplateIndex, 0);
    std::optional<quorva::analysis::PackedPoint> clicked;
    m_task->runDialog = [&clicked](TemplateDialog& dialog) {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            return false;
        }
        dialog.rotationBox()->setValue(90.0);
        QTest::mousePress(dialog.chooseGripPointButton(), Qt::LeftButton);
        QTest::mouseRelease(dialog.chooseGripPointButton(), Qt::LeftButton);
        const QPoint at = dialog.transform().imageToWidget.map(QPointF(0.1, 0.0)).toPoint();
        QTest::mouseClick(dialog.previewArea(), Qt::LeftButton, {},
                          at - dialog.previewArea()->pos());
        clicked = dialog.mapToTemplatePoint(QPointF(at));
        return true;
    };
    m_task->editTemplateAction->trigger();
    QVERIFY(clicked.has_value());
    QCOMPARE(m_undo->count(), 2);
    QCOMPARE(m_undo->text(1), QStringLiteral("Modify database: Edit template"));
    QTRY_COMPARE_WITH_TIMEOUT(firstRotation(m_server->server()), 51472, 10000);
    // The clicked offset, as shown turned by the template's rotation, is where the robot now
    // grips: the result turns 90 degrees and moves by the offset in the part's orientation.
    const double clickedX = quorva::util::pointX(*clicked) / 32768.0;
    const double clickedY = quorva::util::pointY(*clicked) / 32768.0;
    QVERIFY(std::abs(clickedX - 0.1) < 0.005 && std::abs(clickedY) < 0.005);
    const double turn = learned.rotation - std::numbers::pi / 2;
    const QPointF gripped =
        learned.position + QPointF(clickedX * std::cos(turn) - clickedY * std::sin(turn),
                                   clickedX * std::sin(turn) + clickedY * std::cos(turn));
    QTRY_VERIFY_WITH_TIMEOUT(
        angleDistance(resultAt(*m_client, InL).rotation, learned.rotation + std::numbers::pi / 2) <
            RotationTolerance,
        10000);
    QVERIFY2(distance(resultAt(*m_client, InL).position, gripped) < PositionTolerance,
             qPrintable(QStringLiteral("%1 %2 want %3 %4")
                            .arg(resultAt(*m_client, InL).position.x())
                            .arg(resultAt(*m_client, InL).position.y())
                            .arg(gripped.x())
                            .arg(gripped.y())));

    // Learn the plate too (ID 1), then remove the L.
    select(InPlate);
    learn();
    waitForTemplates({0, 1});
    QTRY_COMPARE_WITH_TIMEOUT(resultAt(*m_client, InPlate).templateId, 1, 10000);
    QCOMPARE(resultAt(*m_client, InL).templateId, 0);
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 2);
    m_task->templateList()->listView()->setCurrentIndex(
        m_task->templateList()->model().index(0, 0));
    (*m_prompter)->answers << QMessageBox::Yes;
    m_task->removeTemplateAction->trigger();
    QCOMPARE(m_undo->count(), 4);
    waitForTemplates({1});
    QTRY_COMPARE_WITH_TIMEOUT(resultAt(*m_client, InL).templateId, -1, 10000);

    // Undo every step, then redo every step: the server's database follows each.
    const auto serverRotation = [this] { return firstRotation(m_server->server()); };
    m_undo->undo();
    waitForTemplates({0, 1});
    QCOMPARE(serverRotation(), 51472);
    m_undo->undo();
    waitForTemplates({0});
    m_undo->undo();
    QTRY_COMPARE_WITH_TIMEOUT(serverRotation(), 0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        distance(resultAt(*m_client, InL).position, learned.position) < PositionTolerance, 10000);
    m_undo->undo();
    waitForTemplates({});
    QTRY_COMPARE_WITH_TIMEOUT(resultAt(*m_client, InL).templateId, -1, 10000);
    QVERIFY(!m_undo->canUndo());
    m_undo->redo();
    waitForTemplates({0});
    m_undo->redo();
    QTRY_COMPARE_WITH_TIMEOUT(serverRotation(), 51472, 10000);
    m_undo->redo();
    waitForTemplates({0, 1});
    m_undo->redo();
    waitForTemplates({1});
    QVERIFY(!m_undo->canRedo());
    m_undo->undo();
    waitForTemplates({0, 1});

    // The server keeps the database across the client's disconnect.
    m_client->disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(configXmlIds(m_server->configXml()), (QList<int>{0, 1}), 10000);
}

void DatabaseServerTest::newTemplateRefused_data()
{
    QTest::addColumn<int>("templates");
    QTest::addColumn<int>("highestId");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("31 templates take one more") << 31 << 30 << QString();
    QTest::newRow("32 templates are full") << 32 << 31 << "Database full";
    QTest::newRow("ID 32766 leaves 32767") << 1 << 32766 << QString();
    QTest::newRow("ID 32767 leaves none") << 1 << 32767 << "No free template ID";
}

void DatabaseServerTest::newTemplateRefused()
{
    QFETCH(int, templates);
    QFETCH(int, highestId);
    QFETCH(QString, prompt);
    // Fill the database with copies of the learned L.
    select(InL);
    learn();
    waitForTemplates({0});
    std::vector<Template> list;
    {
        quorva::concurrent::Lock lock(m_client->dataLock);
        const Template l = m_client->database.templates().at(0);
        for (int i = 0; i < templates; ++i) {
            list.push_back(l);
            list.back().ID = highestId - templates + 1 + i;
        }
    }
    quorva::database::Database full;
    full.setTemplates(list);
    m_client->setDatabase(full);
    QTRY_COMPARE_WITH_TIMEOUT(serverIds(m_server->server()).size(), templates, 10000);
    m_undo->clear();

    select(InL);
    int dialogs = 0;
    m_task->runDialog = [&dialogs](TemplateDialog&) {
        ++dialogs;
        return true;
    };
    m_task->createTemplateAction->trigger();
    if (prompt.isEmpty()) {
        QCOMPARE(dialogs, 1);
        QCOMPARE(m_undo->count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(serverIds(m_server->server()).size(), templates + 1, 10000);
        QCOMPARE(serverIds(m_server->server()).last(), highestId + 1);
        QVERIFY((*m_prompter)->prompts.isEmpty());
        return;
    }
    QCOMPARE(dialogs, 0);
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE((*m_prompter)->prompts.size(), 1);
    QCOMPARE((*m_prompter)->prompts[0].kind, QStringLiteral("warning"));
    QCOMPARE((*m_prompter)->prompts[0].title, prompt);
    QCOMPARE(serverIds(m_server->server()).size(), templates);
}

void DatabaseServerTest::staleSelectionRemovesNothing()
{
    QWidget* list = m_task->templateList();
    list->show();
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    for (int i = 0; i < 3; ++i) {
        select(InL);
        learn();
    }
    waitForTemplates({0, 1, 2});
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 3);
    QListView* view = m_task->templateList()->listView();
    view->setCurrentIndex(view->model()->index(1, 0));
    QCOMPARE(m_task->selectedTemplateIndex, 1);
    QVERIFY(m_task->removeTemplateAction->isEnabled());

    // The undo rebuilds the list: nothing stays selected, so Delete removes nothing.
    m_undo->undo();
    QTRY_COMPARE(m_task->templateList()->model().rowCount(), 2);
    QCOMPARE(m_task->selectedTemplateIndex, -1);
    QVERIFY(!m_task->removeTemplateAction->isEnabled());
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY((*m_prompter)->prompts.isEmpty());
    QCOMPARE(m_undo->count(), 3);
    waitForTemplates({0, 1});

    // With a template picked again, Delete asks and removes that one.
    view->setCurrentIndex(view->model()->index(0, 0));
    (*m_prompter)->answers << QMessageBox::Yes;
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE((*m_prompter)->prompts.size(), 1);
    waitForTemplates({1});
}

void DatabaseServerTest::selectionFollowsTheFrame()
{
    QWidget* view = m_task->databaseView();
    // The tool tip names an object under the pointer and nothing beside it.
    QHelpEvent over(QEvent::ToolTip, InL, view->mapToGlobal(InL));
    QCoreApplication::sendEvent(view, &over);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Object"));
    QHelpEvent beside(QEvent::ToolTip, QPoint(600, 40), view->mapToGlobal(QPoint(600, 40)));
    QCoreApplication::sendEvent(view, &beside);
    QTRY_COMPARE(QToolTip::text(), QString());

    // The selected part leaves the scene: the next frame's repaint forgets it.
    select(InL);
    QVERIFY(m_tool->send("SetCameraSource", dolvane::test::shapesScene(
                                                {{dolvane::test::plate(),
                                                  dolvane::test::plateHole(), PlateAt, 30.0}})));
    QTRY_COMPARE_WITH_TIMEOUT(m_task->selectedObjectId, -1, 10000);
    QVERIFY(!m_task->createTemplateAction->isEnabled());
    QVERIFY(!resultAt(*m_client, InL).found);

    // Showing the view again (another task was current meanwhile) forgets the selection too.
    sendScene(0);
    QTRY_VERIFY_WITH_TIMEOUT(resultAt(*m_client, InL).found, 10000);
    select(InL);
    view->hide();
    view->show();
    QCOMPARE(m_task->selectedObjectId, -1);
    QVERIFY(!m_task->createTemplateAction->isEnabled());
}

DOLVANE_TEST_MAIN(DatabaseServerTest)
#include "DatabaseServerTest.moc"
