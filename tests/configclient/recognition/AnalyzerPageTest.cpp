// The settings window's analyzer page: lengths shown in pixels or millimetres through the one
// saturating conversion, every edit one undo step, refreshes that push nothing, and edits with
// their undo and redo reaching a camera server in this process that analyses a known scene.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <limits>
#include <memory>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/project/commands/ModifyAnalyzerConfigCmd.h"
#include "configclient/windows/settings/LengthScale.h"
#include "configclient/windows/settings/analyzer/AnalyzerConfigView.h"
#include "server/Server.h"
#include "tests/configclient/ClientReaders.h"
#include "tests/configclient/ConnectClient.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/recognition/PartsScene.h"
#include "tests/server/ServerHarness.h"

using dolvane::test::objectCount;
using dolvane::windows::settings::LengthScale;
using dolvane::windows::settings::analyzer::AnalyzerConfigView;
using dolvane::windows::settings::analyzer::ModifyAnalyzerConfigCmd;
using quorva::com::client::Client;
using Matrix = quorva::database::Transform::Matrix;

// QTest::addColumn and QFETCH carry values as metatypes, so the matrix type has to be declared
// here, at global scope and before its first use as a column.
Q_DECLARE_METATYPE(Matrix)

namespace {

// Covers columns 250 to 349 and rows 180 to 259. Its outline is about 2 * (100 + 80) = 360 pixels,
// between the default length limits of 15 and 586 pixels, so the default settings find it.
const QRect Part(250, 180, 100, 80);
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// Sets only the combined matrix; every other member keeps its default value.
quorva::database::Transform transformOf(const Matrix& matrix)
{
    quorva::database::Transform transform;
    transform.CombinedMatrix = matrix;
    return transform;
}

} // namespace

// Qt Test runs the private slots: initTestCase() and cleanupTestCase() once around everything,
// init() and cleanup() around each test and each row of conversion(). The server is therefore
// shared by the whole run, while client, undo stack and page start fresh every time. Only the last
// test connects the client to the server.
class AnalyzerPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void conversion_data();
    void conversion();
    void pageShowsLengthsInTheUnitOfTheTransform();
    void sliderReleasePushesOneCommandAndRefreshPushesNone();
    void lengthEditIsStoredAndShownBack();
    void lengthEditsAreIgnoredWhileScaleIsZero();
    void recordWithoutExtractorLeavesSelection();
    void unknownExtractorNameSelectsFirst();
    void resetOnDefaultsStillPushes();
    void emptyTextNamesTheStep();
    void editsWithUndoAndRedoReachServer();

private:
    // Returns the first match in the page's object tree, or null if there is none, so tests that
    // use it depend on the order of the page's widgets.
    template <typename T> T* child() { return m_page->findChild<T*>(); }
    // Index 0 is the minimum polygon size and index 1 the maximum, following the order in which
    // the page's children are found.
    QSpinBox* box(int index) { return m_page->findChildren<QSpinBox*>().at(index); }
    // Runs the event loop for a moment so that a pending refresh can happen. It suits checks that
    // a value stays the same, where QTRY_COMPARE would pass at once without waiting.
    void settle() { QTest::qWait(20); }

    std::unique_ptr<Client> m_client; // offline: setters store and notify only
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<AnalyzerConfigView> m_page;
    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<quorva::test::ChannelClient> m_tool;
};

void AnalyzerPageTest::initTestCase()
{
    qRegisterMetaType<Matrix>();
    m_server = std::make_unique<dolvane::test::InProcessServer>();
    m_tool = std::make_unique<quorva::test::ChannelClient>(m_server->tirselPort());
    QVERIFY(m_tool->hello());
    // The scene is set once and stays for the whole run; the last test counts objects in it.
    QVERIFY(m_tool->send("SetCameraSource", dolvane::test::partsScene({Part})));
}

void AnalyzerPageTest::cleanupTestCase()
{
    // The tool client is connected to the server, so it goes first.
    m_tool.reset();
    m_server.reset();
}

// The image size is set before the page is built because pixel lengths are scaled by half the
// image width, here 320.
void AnalyzerPageTest::init()
{
    m_client = std::make_unique<Client>();
    m_client->imageWidth = 640;
    m_client->imageHeight = 480;
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_page = std::make_unique<AnalyzerConfigView>(*m_client, *m_changes);
}

// Tears down in reverse order of construction: the page was given the client and the changes
// object, and the latter was given the client and the undo stack.
void AnalyzerPageTest::cleanup()
{
    m_page.reset();
    m_changes.reset();
    m_undo.reset();
    m_client.reset();
}

// Each row checks both directions separately: stored is converted to shown, and entered to
// storedBack. Stored lengths are fixed point, with 32768 for one image unit, which is half the
// image width in pixels or the length of the matrix's first column in millimetres.
void AnalyzerPageTest::conversion_data()
{
    QTest::addColumn<Matrix>("matrix");
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("storedBack"); // -1: not converted back

    const Matrix identity = quorva::database::Transform::Identity;
    // The largest stored value in pixels, cut to a whole number: 20971519 at a half width of 320.
    const int pxMax = static_cast<int>(2147483647.0 * 320 / 32768);
    // 1550 * 320 / 32768 is 15.14, shown as 15, and 15 * 32768 / 320 is exactly 1536. A round trip
    // can thus change the stored value. One stored step is only about 0.01 pixel, yet the shown
    // minimum is 1, not 0.
    QTest::newRow("px, default minimum")
        << identity << 640 << 1550 << "px" << 15 << 1 << pxMax << 15 << 1536;
    // 585.94 is shown as 586, so the conversion rounds to nearest instead of cutting off; 586 goes
    // back as 60006.4, stored as 60006.
    QTest::newRow("px, default maximum")
        << identity << 640 << 60000 << "px" << 586 << 1 << pxMax << 586 << 60006;
    // With no image width the scale is zero: everything shows as 0 and nothing can be converted
    // back, which avoids a division by zero.
    QTest::newRow("px, before the first hello")
        << identity << 0 << 1550 << "px" << 0 << 0 << 0 << 15 << -1;
    // 641 / 2 is taken as 320, not 320.5, so the results match those for a width of 640.
    QTest::newRow("px, odd width rounds down")
        << identity << 641 << 32768 << "px" << 320 << 1 << pxMax << 320 << 32768;
    // Calibrated: 100 mm per image unit (first column 100.0 in Q15).
    const Matrix calibrated{3276800, 0, 0, 3276800, 1000, -1000};
    // 1550 / 32768 * 100 is 4.73, shown as 5, and 5 goes back as 1638.4, stored as 1638. The last
    // two matrix entries, the offset, have no effect on a length.
    QTest::newRow("mm, after a calibration")
        << calibrated << 640 << 1550 << "mm" << 5 << 1
        << static_cast<int>(2147483647.0 / 32768 * 100) << 5 << 1638;
    const Matrix rotated{0, 3276800, -3276800, 0, 0, 0};
    // The scale is the length of the whole first column, so a rotation by 90 degrees, which moves
    // the 100 into the second entry, still gives 100 mm per unit.
    QTest::newRow("mm, rotated calibration")
        << rotated << 640 << 32768 << "mm" << 100 << 1
        << static_cast<int>(2147483647.0 / 32768 * 100) << 100 << 32768;
    const Matrix zeroColumn{0, 0, 0, 32768, 0, 0};
    // The unit stays mm because the matrix is not the identity, even though the zero column leaves
    // no usable scale.
    QTest::newRow("mm, zero first column")
        << zeroColumn << 640 << 1550 << "mm" << 0 << 0 << 0 << 15 << -1;
    // A huge scale saturates instead of wrapping.
    const Matrix huge{Int32Max, Int32Max, 0, 32768, 0, 0};
    // The column length is 65536 * sqrt(2), about 92682 mm per unit. The largest stored value
    // would show as about 6.07e9 and is held at the 32-bit limit. One stored step is 2.83 mm,
    // hence the minimum of 3.
    QTest::newRow("mm, huge scale saturates")
        << huge << 640 << Int32Max << "mm" << Int32Max << 3 << Int32Max << Int32Max << 759250125;
}

void AnalyzerPageTest::conversion()
{
    QFETCH(Matrix, matrix);
    QFETCH(int, imageWidth);
    QFETCH(int, stored);
    QFETCH(QString, unit);
    QFETCH(int, shown);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, entered);
    QFETCH(int, storedBack);
    const LengthScale scale = LengthScale::of(transformOf(matrix), imageWidth);
    QCOMPARE(scale.unit(), unit);
    QCOMPARE(scale.toShown(stored), shown);
    QCOMPARE(scale.shownMinimum(), minimum);
    QCOMPARE(scale.shownMaximum(), maximum);
    const auto back = scale.toFixed(entered);
    // An empty result means the scale is zero; -1 stands for that in the table.
    QCOMPARE(back.has_value(), storedBack != -1);
    if (back) {
        QCOMPARE(*back, storedBack);
    }
}

void AnalyzerPageTest::pageShowsLengthsInTheUnitOfTheTransform()
{
    QCOMPARE(box(0)->suffix(), QStringLiteral(" px"));
    QCOMPARE(box(0)->value(), 15);
    QCOMPARE(box(1)->value(), 586);
    auto config = m_client->databaseConfig();
    config.transform = transformOf({3276800, 0, 0, 3276800, 0, 0});
    m_client->setDatabaseConfig(config);
    // Waits for the refresh that follows the new transform. The stored defaults 1550 and 60000 are
    // unchanged and now read as 4.73 and 183.1 mm.
    QTRY_COMPARE(box(0)->suffix(), QStringLiteral(" mm"));
    QCOMPARE(box(0)->value(), 5);
    QCOMPARE(box(1)->value(), 183);
    QVERIFY(box(0)->toolTip().startsWith(QStringLiteral("Value: 5 mm, Range: [1 - ")));
    QCOMPARE(m_undo->count(), 0);
}

void AnalyzerPageTest::sliderReleasePushesOneCommandAndRefreshPushesNone()
{
    auto* slider = child<QSlider>();
    auto* label = m_page->findChildren<QLabel*>().first();
    // Dragging shows the percentage and pushes nothing.
    slider->setSliderDown(true);
    slider->setSliderPosition(8192);
    QCOMPARE(label->text(), QStringLiteral("25%"));
    QCOMPARE(m_undo->count(), 0);
    slider->setSliderPosition(16000);
    QCOMPARE(m_undo->count(), 0);
    // Releasing pushes one step with the released value.
    slider->setSliderDown(false);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Change polygon approximation"));
    QCOMPARE(m_client->analyzerConfig().MaxPolygonError, 16000);

    // A record changed elsewhere changes every widget and pushes nothing.
    auto config = m_client->analyzerConfig();
    config.MaxPolygonError = 32767;
    config.AllowNestedObjects = true;
    config.PerformLensCorrection = false;
    config.MinPolygonSize = 3277;
    m_client->setAnalyzerConfig(config);
    // The nested objects box shows that the refresh has arrived; the checks below then expect the
    // other widgets to have been updated with it.
    QTRY_VERIFY(child<QCheckBox>()->isChecked());
    QCOMPARE(slider->value(), 32767);
    QCOMPARE(label->text(), QStringLiteral("100%"));
    QCOMPARE(box(0)->value(), 32);
    QCOMPARE(m_page->findChildren<QCheckBox*>().at(1)->isChecked(), false);
    QCOMPARE(m_undo->count(), 1);
    // So does the refresh after an undo.
    m_undo->undo();
    // Undo returns to the value from before the drag, 16384, not to the 32767 set in between. The
    // count stays 1 because an undone step remains on the stack for redo.
    QTRY_COMPARE(slider->value(), 16384);
    QCOMPARE(m_undo->count(), 1);
}

void AnalyzerPageTest::lengthEditIsStoredAndShownBack()
{
    box(0)->setValue(17);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Change minimum polygon size"));
    // 17 * 32768 / 320 is 1740.8, stored as 1741, which shows as 17 again, so the refresh does not
    // alter what the user typed.
    QCOMPARE(m_client->analyzerConfig().MinPolygonSize, 1741);
    settle();
    QCOMPARE(box(0)->value(), 17);
    // The page does not check the minimum against the maximum: the server accepts both.
    box(1)->setValue(10);
    QCOMPARE(m_client->analyzerConfig().MaxPolygonSize, 1024);
    QCOMPARE(m_client->analyzerConfig().MinPolygonSize, 1741);
    QCOMPARE(m_undo->count(), 2);
}

void AnalyzerPageTest::lengthEditsAreIgnoredWhileScaleIsZero()
{
    m_client->imageWidth = 0;
    // Assigning the width is followed by an explicit refresh so that the page picks up the new
    // scale.
    m_page->refresh();
    QCOMPARE(box(0)->value(), 0);
    QCOMPARE(box(0)->maximum(), 0);
    // The slots are called directly because the boxes now range from 0 to 0 and would clamp a 5 to
    // 0.
    m_page->onMinPolygonSizeChanged(5);
    m_page->onMaxPolygonSizeChanged(5);
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE(m_client->analyzerConfig().MinPolygonSize, 1550);

    // The width is valid again, so this time the zero first column alone makes the scale zero.
    m_client->imageWidth = 640;
    auto config = m_client->databaseConfig();
    config.transform = transformOf({0, 0, 0, 32768, 0, 0});
    m_client->setDatabaseConfig(config);
    QTRY_COMPARE(box(0)->suffix(), QStringLiteral(" mm"));
    m_page->onMinPolygonSizeChanged(5);
    QCOMPARE(m_undo->count(), 0);
}

void AnalyzerPageTest::recordWithoutExtractorLeavesSelection()
{
    auto* selector = child<QComboBox>();
    const int before = selector->currentIndex();
    auto config = m_client->analyzerConfig();
    config.implementation = nullptr;
    // Changed only as a visible sign that the refresh has run; otherwise the unchanged selection
    // could be compared too early.
    config.AllowNestedObjects = true;
    m_client->setAnalyzerConfig(config);
    QTRY_VERIFY(child<QCheckBox>()->isChecked());
    QCOMPARE(selector->currentIndex(), before);
    QCOMPARE(m_undo->count(), 0);
}

void AnalyzerPageTest::unknownExtractorNameSelectsFirst()
{
    auto config = m_client->analyzerConfig();
    // Cleared first, so that the extractor found below must have been set by the slot.
    config.implementation = nullptr;
    m_client->setAnalyzerConfig(config);
    m_page->onExtractorModuleChanged(QStringLiteral("NoSuchExtractor"));
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Set polygon extractor"));
    QCOMPARE(m_client->analyzerConfig().implementation,
             quorva::analysis::extraction::PolygonExtractorFactory::singleton().first());
}

void AnalyzerPageTest::resetOnDefaultsStillPushes()
{
    auto config = m_client->analyzerConfig();
    config.ClippingFrame.Left = {-200, false};
    m_client->setAnalyzerConfig(config);
    QTest::mouseClick(child<QPushButton>(), Qt::LeftButton);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_client->analyzerConfig().ClippingFrame.Left.Size, 819);
    QVERIFY(m_client->analyzerConfig().ClippingFrame.Left.Active);
    // The frame already holds the reset values, yet the click adds a second step, so two undos are
    // needed to get back to -200.
    QTest::mouseClick(child<QPushButton>(), Qt::LeftButton);
    QCOMPARE(m_undo->count(), 2);
    QCOMPARE(m_undo->text(1), QStringLiteral("Reset clipping frame"));
    m_undo->undo();
    m_undo->undo();
    QCOMPARE(m_client->analyzerConfig().ClippingFrame.Left.Size, -200);
}

void AnalyzerPageTest::emptyTextNamesTheStep()
{
    const auto config = m_client->analyzerConfig();
    // The same record serves as before and after, since only the text matters here. The stack
    // takes ownership of the command.
    m_undo->push(new ModifyAnalyzerConfigCmd(*m_client, config, config, QString()));
    QCOMPARE(m_undo->text(0), QStringLiteral("Modify analyzer configuration"));
}

void AnalyzerPageTest::editsWithUndoAndRedoReachServer()
{
    QVERIFY(dolvane::test::connectClient(*m_client, m_server->port()));
    QCOMPARE(m_client->state(), Client::Connected);
    m_client->setStreamingConfig(4);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);

    // A minimum contour length above the part's outline leaves no object.
    QTRY_COMPARE(box(0)->suffix(), QStringLiteral(" px"));
    // 2000 pixels is far above the part's outline of about 360.
    box(0)->setValue(2000);
    QCOMPARE(m_undo->count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 0, 15000);
    m_undo->undo();
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);
    m_undo->redo();
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 0, 15000);
    m_undo->undo();
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);

    // A region of interest beside the part gives 0 objects; undo brings the part back.
    auto config = m_client->analyzerConfig();
    config.ROI = {400, 50, 200, 100};
    // Pushed straight onto the stack, not through a widget. The undone size step is discarded by
    // this push.
    m_undo->push(new ModifyAnalyzerConfigCmd(*m_client, m_client->analyzerConfig(), config,
                                             QStringLiteral("Region of interest")));
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 0, 15000);
    m_undo->undo();
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);

    // Lens correction off travels too (the part stays found); the new step replaces the
    // undone one.
    m_page->findChildren<QCheckBox*>().at(1)->setChecked(false);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Toggle lens correction"));
    // The object count is 1 with or without lens correction, so the flag is read from the server's
    // analyzer itself.
    QTRY_VERIFY(!m_server->server().analyzer().getConfig().PerformLensCorrection);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);
    m_client->disconnect();
}

DOLVANE_TEST_MAIN(AnalyzerPageTest)

#include "AnalyzerPageTest.moc"
