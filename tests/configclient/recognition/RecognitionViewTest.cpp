// The recognition view against a camera server in this process that analyses a known scene sent
// on its test-tool channel: the drawn outlines, the statistics, hover and selection (also in the
// margins beside the picture), and clipping-frame editing that reaches the server.

#include <QCursor>
#include <QTest>
#include <QUndoStack>
#include <filesystem>
#include <memory>

#include "client/Client.h"
#include "client/analysis/FrameHelpers.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/recognition/ClippingFrameEditor.h"
#include "configclient/tasks/recognition/Task.h"
#include "configclient/tasks/recognition/View.h"
#include "server/Server.h"
#include "tests/configclient/ClientReaders.h"
#include "tests/configclient/ConnectClient.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/recognition/PartsScene.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/gui/NearRects.h"
#include "vision/concurrent/Lock.h"
#include "vision/util/FixedPoint.h"

using dolvane::tasks::recognition::ClippingFrameEditor;
using dolvane::tasks::recognition::Task;
using dolvane::tasks::recognition::View;
using dolvane::test::objectCount;
using quorva::com::client::Client;

namespace {

// Pixels of the scene (the view shows it 1:1 at 640 x 480).
const QRect PartA(200, 100, 60, 60);
const QRect PartB(400, 300, 100, 60);
// Reaches into the left clipping band (16 pixels wide by default).
const QRect PartC(6, 200, 40, 40);

// Turns a scene pixel into the Q14 coordinates of the frame: the origin is the image centre (320,
// 240), and 320 pixels make 16384 on both axes, so y stays within 12288 either way. The centre of
// part A, (229, 129), becomes (-4659, -5683), as the integer division drops the fraction. Pixels
// far outside the picture would not fit into 16 bits.
quorva::analysis::PackedPoint q14(const QPoint& pixel)
{
    return quorva::util::packPoint(static_cast<std::int16_t>((pixel.x() - 320) * 16384 / 320),
                                   static_cast<std::int16_t>((pixel.y() - 240) * 16384 / 320));
}

// The object of the client's current frame at the scene pixel: its ID and Clipped flag.
struct Found {
    // Stays -1 when no object lies at the pixel, the same value the view and the task use for no
    // object.
    std::int32_t id = -1;
    bool clipped = false;
};

// The frame is replaced while the client receives, so the lookup needs the data lock. The pointer
// found points into that frame and is good only under the lock; the ID and flag are therefore
// copied out before it is released.
Found objectAt(Client& client, const QPoint& pixel)
{
    quorva::concurrent::Lock lock(client.dataLock);
    const auto* object = quorva::analysis::objectAt(client.frame, q14(pixel));
    return object != nullptr ? Found{object->ID, object->Clipped} : Found{};
}

} // namespace

// Server, tool channel and client are built once and shared by all tests; undo stack, changes,
// task and view are made anew for each. A test acts on the view with the real pointer and mouse
// events, then reads the result from the view, the task, the undo stack or the client's current
// frame. What goes through the server comes back only with a later frame, so those checks poll
// with a time limit. Since the client is shared, cleanup() has to take back any change to its
// configuration.
class RecognitionViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void statisticsText_data();
    void statisticsText();
    void outlinesDrawnAtTheParts();
    void fourierOutlinesCoverTheirParts();
    void hoverAndSelection_data();
    void hoverAndSelection();
    void clippingBandToggleAndResizeReachServer();

private:
    // Moves the real pointer and repaints at once, since repaint() returns only after painting;
    // the hover state can be read on the next line.
    void hoverAt(const QPoint& point);
    bool connectClient();

    // Members are destroyed in reverse order, so the declaration order keeps each object alive
    // longer than those declared after it that refer to it: the task goes before the changes,
    // these before the undo stack and client, and the server goes last.
    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<quorva::test::ChannelClient> m_tool;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<Task> m_task;
    // Obtained from m_task and set anew by each init(); not to be used between cleanup() and the
    // next init().
    View* m_view = nullptr;
};

void RecognitionViewTest::initTestCase()
{
    m_server = std::make_unique<dolvane::test::InProcessServer>();
    m_tool = std::make_unique<quorva::test::ChannelClient>(m_server->tirselPort());
    QVERIFY(m_tool->hello());
    // The scene is set before the client connects, and init() then waits until its three parts
    // appear as objects. If a step here fails, Qt Test runs none of the test functions.
    QVERIFY(m_tool->send("SetCameraSource", dolvane::test::partsScene({PartA, PartB, PartC})));
    m_client = std::make_unique<Client>();
    QVERIFY(connectClient());
}

void RecognitionViewTest::cleanupTestCase()
{
    // The connected ends go before the server they talk to.
    m_client.reset();
    m_tool.reset();
    m_server.reset();
}

bool RecognitionViewTest::connectClient()
{
    return dolvane::test::connectClient(*m_client, m_server->port());
}

void RecognitionViewTest::init()
{
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_task = std::make_unique<Task>(*m_client, *m_changes);
    // Settings a test changed are kept by the task; every test starts from the defaults.
    m_task->settings = dolvane::tasks::recognition::ViewSettings{};
    m_view = m_task->recognitionView();
    QVERIFY(m_view != nullptr);
    // At this size a scene pixel and a view point have the same coordinates, so the tests use the
    // part rectangles directly for pointer positions and image samples. It is set for every test,
    // as one of them widens the view.
    m_view->resize(640, 480);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // Polls while events go on being handled, so frames can arrive; a plain check could run before
    // the first analysis.
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 3, 15000);
}

void RecognitionViewTest::cleanup()
{
    // The task goes before the changes it refers to, and these before the undo stack.
    m_task.reset();
    auto config = m_client->analyzerConfig();
    // The clipping test ends with a narrowed band still in force on the server. The default frame
    // is sent directly through the client, past the undo stack, which is about to go.
    config.ClippingFrame = {};
    m_client->setAnalyzerConfig(config);
    m_changes.reset();
    m_undo.reset();
}

void RecognitionViewTest::hoverAt(const QPoint& point)
{
    QCursor::setPos(m_view->mapToGlobal(point));
    m_view->repaint();
}

void RecognitionViewTest::statisticsText_data()
{
    QTest::addColumn<bool>("brokenUp");
    QTest::addColumn<bool>("reAnalyzed");
    QTest::addColumn<QStringList>("lines");
    const QString first = QStringLiteral("Number of objects: 2");
    const QString cuts = QStringLiteral("Cuts: 1");
    const QString analysis = QStringLiteral("Analysis time: 1.50 ms");
    const QString matching = QStringLiteral("Matching time: 0.01 ms");
    // The cut count is shown even when the frame was not broken up; only the two times depend on
    // the flags and turn into a dash without them.
    QTest::newRow("plain") << false << false
                           << QStringList{
                                  first,   cuts, analysis, "Breakup time: -", "Re-Analysis time: -",
                                  matching};
    QTest::newRow("broken up and re-analysed")
        << true << true
        << QStringList{
               first,   cuts, analysis, "Breakup time: 12.35 ms", "Re-Analysis time: 0.00 ms",
               matching};
    QTest::newRow("re-analysed only")
        << false << true
        << QStringList{first,   cuts, analysis, "Breakup time: -", "Re-Analysis time: 0.00 ms",
                       matching};
}

void RecognitionViewTest::statisticsText()
{
    QFETCH(bool, brokenUp);
    QFETCH(bool, reAnalyzed);
    QFETCH(QStringList, lines);
    auto frame = std::make_unique<quorva::analysis::Frame>();
    frame->ObjectCount = 2;
    frame->Cuts.Count = 1;
    // Times are in microseconds and shown in milliseconds with two decimals: 12345 gives 12.35,
    // 1500 gives 1.50, 9 gives 0.01, and 4 gives 0.00. The last still differs from the dash, which
    // means that the step did not run.
    frame->Cuts.ElapsedTime = 12345;
    frame->ElapsedTime1stRun = 1500;
    frame->ElapsedTime2ndRun = 4;
    frame->BrokenUp = brokenUp;
    frame->ReAnalyzed = reAnalyzed;
    quorva::database::Matchings matchings;
    matchings.ElapsedTime = 9;
    QCOMPARE(View::statisticsLines(*frame, matchings), lines);
}

void RecognitionViewTest::outlinesDrawnAtTheParts()
{
    // Only the objects: no frame, hatching, axes or box over the picture.
    auto& settings = m_task->settings;
    settings.showObjArea = settings.showROI = settings.showAxes = settings.showStatistics = false;
    settings.showMatchings = false;
    // Parks the pointer on empty background, so no part is drawn as hovered.
    hoverAt(QPoint(600, 20));
    const QImage image = m_view->grab().toImage();
    image.save(QStringLiteral("recognition_outlines.png"));
    const QRgb background = image.pixel(600, 20);
    int partsSeen = 0;
    for (const QRect& part : {PartA, PartB, PartC}) {
        int differing = 0;
        int all = 0;
        // Samples every second pixel, 3 pixels in from the edge so that the outline itself does
        // not count. Part A gives 27 x 27 = 729 samples.
        for (int y = part.top() + 3; y < part.bottom() - 2; y += 2) {
            for (int x = part.left() + 3; x < part.right() - 2; x += 2) {
                ++all;
                differing += image.pixel(x, y) != background ? 1 : 0;
            }
        }
        // A part counts only if every sample differs from the background, which takes a filled
        // shape; an outline alone would not do.
        partsSeen += differing == all ? 1 : 0;
    }
    QCOMPARE(partsSeen, 3);
    // Nothing is drawn away from the parts (inside the image area's border line).
    int stray = 0;
    for (int y = 3; y < 477; y += 3) {
        for (int x = 3; x < 637; x += 3) {
            bool nearPart = false;
            for (const QRect& part : {PartA, PartB, PartC}) {
                // The 4 pixels around each part leave room for the width of its outline.
                nearPart = nearPart || part.adjusted(-4, -4, 4, 4).contains(x, y);
            }
            // The conditional binds more weakly than && and !=, so the whole test before the
            // question mark decides between 1 and 0.
            stray += !nearPart && image.pixel(x, y) != background ? 1 : 0;
        }
    }
    QCOMPARE(stray, 0);
}

void RecognitionViewTest::fourierOutlinesCoverTheirParts()
{
    auto& settings = m_task->settings;
    settings.showObjArea = settings.showROI = settings.showAxes = settings.showStatistics = false;
    settings.showMatchings = false;
    hoverAt(QPoint(600, 20));
    // Switches on exactly one of the two kinds of outline, so the polygon picture can serve as the
    // measure for the Fourier picture.
    const auto picture = [this](bool fourier) {
        m_task->settings.showPolygons = !fourier;
        m_task->settings.showFourierDescriptors = fourier;
        return m_view->grab().toImage();
    };
    const QImage polygons = picture(false);
    const QImage outlines = picture(true);
    const QRgb background = polygons.pixel(600, 20);
    QCOMPARE(outlines.pixel(600, 20), background);
    // The box of the pixels drawn around each part (the parts lie 40 pixels or more apart).
    const auto drawnBox = [background](const QImage& image, const QRect& around) {
        QRect box;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                if (image.pixel(x, y) != background) {
                    // Uniting with a null rectangle yields the other one, so the first differing
                    // pixel starts the box; with none it stays null.
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    const QRect image(1, 1, 638, 478); // inside the image area's border line
    QRect everywhere;
    for (const QRect& part : {PartA, PartB, PartC}) {
        // The 20 pixels leave space for an outline that misses its part, yet reach no other part.
        // For part C the cut to the image moves the left side from -14 to 1.
        const QRect around = part.adjusted(-20, -20, 20, 20) & image;
        const QRect expected = drawnBox(polygons, around);
        const QRect drawn = drawnBox(outlines, around);
        // Without this, two empty boxes could agree although nothing had been drawn.
        QVERIFY(!expected.isEmpty());
        QString text;
        QVERIFY2(quorva::test::nearRects(QRectF(drawn), QRectF(expected), 2.0, text),
                 qPrintable("outline " + text));
        everywhere |= around;
    }
    // And nothing elsewhere: no outline piled up at the image centre.
    QCOMPARE(drawnBox(outlines, image), drawnBox(outlines, everywhere));
}

void RecognitionViewTest::hoverAndSelection_data()
{
    QTest::addColumn<QPoint>("point");
    // Parts are named by letter because the server gives out the IDs, which are known only when
    // the test runs.
    QTest::addColumn<QString>("hovered");  // part whose ID is expected, or "" for -1
    QTest::addColumn<QString>("selected"); // after a click, with part A selected before
    QTest::newRow("on part A") << PartA.center() << "A"
                               << "A";
    QTest::newRow("on part B") << PartB.center() << "B"
                               << "B";
    QTest::newRow("background clears") << QPoint(320, 420) << ""
                                       << "";
    // Hovering reports a clipped part, but clicking it neither selects it nor clears the
    // selection. Its centre, x 25, lies beyond the 16 pixel band, so the click does not toggle the
    // band either.
    QTest::newRow("clipped part keeps selection") << PartC.center() << "C"
                                                  << "A";
    // The view is 1600 wide and the picture 640: x 1500 is in the margin. Mapped and cut to
    // 16 bits it would land on pixel 220 of part A.
    QTest::newRow("right margin") << QPoint(1500, PartA.center().y()) << ""
                                  << "";
    QTest::newRow("margin just right of picture") << QPoint(641, PartA.center().y()) << ""
                                                  << "";
}

void RecognitionViewTest::hoverAndSelection()
{
    QFETCH(QPoint, point);
    QFETCH(QString, hovered);
    QFETCH(QString, selected);
    m_view->resize(1600, 480);
    // Lets the resize and the paint that follows it be handled before the pointer moves.
    QTest::qWait(50);
    const auto idOf = [this](const QString& name) {
        if (name.isEmpty()) {
            return -1;
        }
        const QRect part = name == "A" ? PartA : name == "B" ? PartB : PartC;
        return objectAt(*m_client, part.center()).id;
    };
    // Guards the comparisons below: were part A not found, its ID would be -1 and would match an
    // empty selection.
    QVERIFY(idOf("A") != -1);
    QVERIFY(objectAt(*m_client, PartC.center()).clipped);
    hoverAt(PartA.center());
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, PartA.center());
    QCOMPARE(m_task->selectedObjectId, idOf("A"));

    hoverAt(point);
    QCOMPARE(m_view->hoveredObjectId(), idOf(hovered));
    QCOMPARE(m_view->hoverBands(), 0);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(m_task->selectedObjectId, idOf(selected));
    // Selecting is no change to the configuration, so it must not leave an undo step.
    QCOMPARE(m_undo->count(), 0);
}

void RecognitionViewTest::clippingBandToggleAndResizeReachServer()
{
    QVERIFY(objectAt(*m_client, PartC.center()).clipped);
    // Inside the left band, away from every inner edge.
    const QPoint inBand(8, 300);
    hoverAt(inBand);
    QCOMPARE(m_view->hoverBands(), ClippingFrameEditor::Left);
    // A band and its inner edge are told apart: at x 8 the pointer is in the band but far from the
    // edge at 16, so a click toggles instead of starting a drag.
    QCOMPARE(m_view->hoveredEdge(), 0);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, inBand);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Toggle clipping area"));
    // The client's own configuration changes at once, while the Clipped flag follows only when the
    // server has analysed a frame with it.
    QVERIFY(!m_client->analyzerConfig().ClippingFrame.Left.Active);
    QTRY_VERIFY_WITH_TIMEOUT(!objectAt(*m_client, PartC.center()).clipped, 10000);
    m_undo->undo();
    QTRY_VERIFY_WITH_TIMEOUT(objectAt(*m_client, PartC.center()).clipped, 10000);
    QVERIFY(m_view->clippingFrame().Left.Active);

    // Drag the left inner edge (16 pixels from the image edge) to 3 pixels: part C, which
    // starts at 6, is no longer clipped.
    const QPoint onEdge(16, 300);
    hoverAt(onEdge);
    QCOMPARE(m_view->hoveredEdge(), ClippingFrameEditor::Left);
    QCOMPARE(m_view->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, onEdge);
    // Two moves before the release show that a whole drag makes one undo step, which leads back to
    // the starting width and not to pixel 9.
    QTest::mouseMove(m_view, QPoint(9, 300));
    QTest::mouseMove(m_view, QPoint(3, 300));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(3, 300));
    // Still 1, because pushing onto the stack drops the undone toggle command.
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Resize clipping area"));
    // Pixel 3 is image x (3 - 320) / 320, in Q14 rounded as the view rounds.
    const auto left =
        static_cast<std::int16_t>(16384 + static_cast<int>((3 - 320) / 320.0 * 16384 + 0.5));
    // The sum is -16230.4 + 0.5 = -16229.9, which the cast cuts to -16229, so the size is 16384 -
    // 16229 = 155.
    QCOMPARE(m_client->analyzerConfig().ClippingFrame.Left.Size, left);
    QTRY_VERIFY_WITH_TIMEOUT(!objectAt(*m_client, PartC.center()).clipped, 10000);
    m_undo->undo();
    // The default band of 16 pixels: 16 * 51.2 = 819.2, cut to 819.
    QCOMPARE(m_client->analyzerConfig().ClippingFrame.Left.Size, 819);
    QTRY_VERIFY_WITH_TIMEOUT(objectAt(*m_client, PartC.center()).clipped, 10000);
    m_undo->redo();
    QTRY_VERIFY_WITH_TIMEOUT(!objectAt(*m_client, PartC.center()).clipped, 10000);
}

DOLVANE_TEST_MAIN(RecognitionViewTest)

#include "RecognitionViewTest.moc"
