// The settings window's polygon divider page: the cut length in pixels or millimetres through the
// saturating conversion, every edit one undo step, reloads that push nothing, and the page's
// values deciding how a camera server in this process cuts a bridged pair of parts.

#include <QGroupBox>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>
#include <memory>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/project/commands/ModifyBreakupConfigCmd.h"
#include "configclient/windows/settings/breakup/BreakupConfigView.h"
#include "tests/configclient/ClientReaders.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/recognition/PartsScene.h"
#include "tests/server/ServerHarness.h"

using dolvane::test::objectCount;
using dolvane::windows::settings::breakup::BreakupConfigView;
using dolvane::windows::settings::breakup::ModifyBreakupConfigCmd;
using quorva::com::client::Client;
using Matrix = quorva::database::Transform::Matrix;

// Drives the polygon divider page over a client, its undo stack and the change object between
// them. Lengths are stored as Q30 fractions of half the image width, so on a 640 px image one
// pixel is 2^30 / 320, about 3355443. An edit in the page becomes an undo step that writes the
// client's record, while a change of the record reaches the page through the event loop, so checks
// on the page often wait. Qt Test runs init() and cleanup() around each function and data row,
// which gives each an empty undo stack to count from.
Q_DECLARE_METATYPE(Matrix)

namespace {

void setTransform(Client& client, const Matrix& matrix)
{
    // The whole record is read and written back, so only the matrix changes.
    auto config = client.databaseConfig();
    config.transform.CombinedMatrix = matrix;
    client.setDatabaseConfig(config);
}

} // namespace

class BreakupPageTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cutLength_data();
    void cutLength();
    void uncheckingDisablesTheRowAndUndoChecksAgain();
    void everyArrowStepIsOneStep();
    void calibrationSwitchesToMillimetresAndKeepsTheRecord();
    void emptyTextNamesTheStep();
    void pageDecidesHowBridgedPartsAreCut();

private:
    QSpinBox* box() { return m_page->cutLengthBox(); }

    std::unique_ptr<Client> m_client; // offline unless a test connects it
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<BreakupConfigView> m_page;
};

void BreakupPageTest::init()
{
    m_client = std::make_unique<Client>();
    // Set before the page is built, as an offline client gets no width from a server; 320 px are
    // then one unit.
    m_client->imageWidth = 640;
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_page = std::make_unique<BreakupConfigView>(*m_client, *m_changes);
}

void BreakupPageTest::cleanup()
{
    // Teardown runs against the order of construction, because each object was given references to
    // ones freed after it.
    m_page.reset();
    m_changes.reset();
    m_undo.reset();
    m_client.reset();
}

void BreakupPageTest::cutLength_data()
{
    QTest::addColumn<Matrix>("matrix");
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("storedBack"); // -1: nothing is pushed

    const Matrix identity = quorva::database::Transform::Identity;
    // 53687091 is 0.05 in Q30, and 0.05 x 320 px = 16 px. Entering 20 px gives 20 / 320 = 0.0625,
    // stored as 67108864. The range ends one short of the width.
    QTest::newRow("default on a 640 px image")
        << identity << 640 << 53687091 << " px" << 16 << 1 << 639 << 20 << 67108864;
    // With a width of 0 there is no scale: the range shrinks to 0..0 and an entered 5 must not be
    // stored.
    QTest::newRow("before the first hello")
        << identity << 0 << 53687091 << " px" << 0 << 0 << 0 << 5 << -1;
    // The stored maximum is shown clamped to the box's range.
    QTest::newRow("largest stored value")
        << identity << 640 << 2147483647 << " px" << 639 << 1 << 639 << 639 << 2144128205;
    // 100 mm per image unit (first column 100.0 in Q15): 0.05 units are 5 mm.
    QTest::newRow("after a calibration") << Matrix{3276800, 0, 0, 3276800, 0, 0} << 640 << 53687091
                                         << " mm" << 5 << 1 << 199 << 7 << 75161928;
}

void BreakupPageTest::cutLength()
{
    QFETCH(Matrix, matrix);
    QFETCH(int, imageWidth);
    QFETCH(int, stored);
    QFETCH(QString, suffix);
    m_client->imageWidth = imageWidth;
    setTransform(*m_client, matrix);
    m_client->setBreakupConfig({false, stored});
    m_page->refresh();
    QCOMPARE(box()->suffix(), suffix);
    QTEST(box()->value(), "shown");
    QTEST(box()->minimum(), "minimum");
    QTEST(box()->maximum(), "maximum");
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    // arg() fills the lowest marker number left, so the unit comes last although %4 stands twice.
    QCOMPARE(box()->toolTip().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Value: %1 %4, Range: [%2 - %3] %4")
                 .arg(box()->value())
                 .arg(minimum)
                 .arg(maximum)
                 .arg(suffix.trimmed()));
    QCOMPARE(m_undo->count(), 0); // reloading pushed nothing

    QFETCH(int, entered);
    QFETCH(int, storedBack);
    // The handler is called directly because the box would hide two rows: a range of 0..0 turns 5
    // into 0, and setting 639 over a shown 639 emits no signal. For the largest stored value, 639
    // / 320 in Q30 is 2144128205, so 2147483647 is still replaced.
    m_page->onMaxCutLengthChanged(entered);
    if (storedBack < 0) {
        QCOMPARE(m_undo->count(), 0);
        QCOMPARE(m_client->breakupConfig().MaxCutLength, stored);
    } else {
        QCOMPARE(m_undo->count(), 1);
        QCOMPARE(m_undo->text(0), QStringLiteral("Change maximum object overlapping"));
        QCOMPARE(m_client->breakupConfig().MaxCutLength, storedBack);
    }
}

void BreakupPageTest::uncheckingDisablesTheRowAndUndoChecksAgain()
{
    m_client->setBreakupConfig({true, 53687091});
    QTRY_VERIFY(m_page->groupBox()->isChecked());
    QCOMPARE(m_undo->count(), 0);
    QVERIFY(box()->isEnabled());

    m_page->groupBox()->setChecked(false);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Toggled object breakup"));
    QVERIFY(!m_client->breakupConfig().Enabled);
    QVERIFY(!box()->isEnabled());

    m_undo->undo();
    QVERIFY(m_client->breakupConfig().Enabled);
    QTRY_VERIFY(m_page->groupBox()->isChecked());
    QVERIFY(box()->isEnabled());
    QCOMPARE(m_undo->count(), 1); // following the undo pushed nothing
    // redo() works only while the undone step is still on the stack. A push during the reload
    // would have dropped that step, and the box would stay checked.
    m_undo->redo();
    QTRY_VERIFY(!m_page->groupBox()->isChecked());
}

void BreakupPageTest::everyArrowStepIsOneStep()
{
    m_page->groupBox()->setChecked(true);
    box()->stepBy(1);
    QTRY_COMPARE(box()->value(), 17);
    box()->stepBy(1);
    QTRY_COMPARE(box()->value(), 18);
    QCOMPARE(m_undo->count(), 3);
    // 18 / 320 in Q30 is 60397977.6, rounded to 60397978; the first undo goes back to 17 px,
    // stored as 57042534.
    QCOMPARE(m_client->breakupConfig().MaxCutLength, 60397978);
    m_undo->undo();
    QCOMPARE(m_client->breakupConfig().MaxCutLength, 57042534);
    QTRY_COMPARE(box()->value(), 17);
    m_undo->undo();
    QCOMPARE(m_client->breakupConfig().MaxCutLength, 53687091);
    QTRY_COMPARE(box()->value(), 16);
}

void BreakupPageTest::calibrationSwitchesToMillimetresAndKeepsTheRecord()
{
    QCOMPARE(box()->suffix(), QStringLiteral(" px"));
    // 3276800 in Q15 is 100 mm per unit, so the same 0.05 units turn from 16 px into 5 mm without
    // a change to the stored length.
    setTransform(*m_client, Matrix{3276800, 0, 0, 3276800, 0, 0});
    QTRY_COMPARE(box()->suffix(), QStringLiteral(" mm"));
    QCOMPARE(box()->value(), 5);
    QCOMPARE(box()->maximum(), 199);
    QCOMPARE(m_client->breakupConfig().MaxCutLength, 53687091);
    QCOMPARE(m_undo->count(), 0);
}

void BreakupPageTest::emptyTextNamesTheStep()
{
    const auto config = m_client->breakupConfig();
    // push() runs the command's redo() at once and takes ownership of it. Old and new record are
    // the same, so just the step's name is at stake.
    m_undo->push(new ModifyBreakupConfigCmd(*m_client, config, config, QString()));
    QCOMPARE(m_undo->text(0), QStringLiteral("Modify breakup configuration"));
}

void BreakupPageTest::pageDecidesHowBridgedPartsAreCut()
{
    // Two parts joined by a bridge 11 px high: no template matches the pair, so an enabled
    // divider cuts it at both ends of the bridge (three objects) when the longest cut allowed
    // reaches across it.
    dolvane::test::InProcessServer server;
    quorva::test::ChannelClient tool(server.tirselPort());
    QVERIFY(tool.hello());
    // The parts are 50 px high and the bridge touches both, so uncut they form one object 150 px
    // wide.
    QVERIFY(tool.send("SetCameraSource",
                      dolvane::test::partsScene({QRect(200, 200, 60, 50), QRect(260, 220, 30, 11),
                                                 QRect(290, 200, 60, 50)})));
    server.connect(*m_client);
    QCOMPARE(m_client->state(), Client::Connected);
    m_client->setStreamingConfig(4);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);

    QTRY_COMPARE(box()->maximum(), 639);
    // The default length is 16 px, more than the bridge's 11, so both cuts are allowed and leave
    // the left part, the bridge and the right part.
    m_page->groupBox()->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(server.server().divider().getConfig().Enabled, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 3, 15000);

    box()->setValue(5); // shorter than the bridge is high
    QCOMPARE(m_undo->count(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);
    // Undoing the length leaves the divider on, so the pair is cut again; the second undo switches
    // it off and the three pieces count as one object.
    m_undo->undo();
    QTRY_COMPARE_WITH_TIMEOUT(server.server().divider().getConfig().MaxCutLength, 53687091, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 3, 15000);
    QCOMPARE(box()->value(), 16);
    m_undo->undo();
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);
    QVERIFY(!m_page->groupBox()->isChecked());
    // The server is destroyed when this function returns, before cleanup() frees the client, so
    // the connection is closed here.
    m_client->disconnect();
}

DOLVANE_TEST_MAIN(BreakupPageTest)

#include "BreakupPageTest.moc"
