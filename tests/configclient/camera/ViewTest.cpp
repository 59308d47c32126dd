// The camera view against a camera server in this process: display modes and the stream parts
// they ask for, the drawn image, region-of-interest editing with undo, the colour-range
// selection, and the view's life while connections come and go.

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/camera/ImageToolbar.h"
#include "configclient/tasks/camera/ROIToolbar.h"
#include "configclient/tasks/camera/View.h"
#include "server/Server.h"
#include "tests/configclient/ConnectClient.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/camera/CameraViewChecks.h"
#include "tests/configclient/camera/SceneBody.h"
#include "tests/server/ServerHarness.h"
#include "vision/concurrent/Lock.h"

using dolvane::tasks::camera::View;
using quorva::com::client::Client;
using quorva::image::Image;

// Lets the meta-object system handle this pointer type; initTestCase registers it before the tests
// run.
Q_DECLARE_METATYPE(quorva::image::Image*)

using dolvane::test::near;
using dolvane::test::objectCount;
using dolvane::test::Part;
using dolvane::test::streamingMask;
using dolvane::test::tinted;

namespace {

void click(QWidget* button, Qt::MouseButton which = Qt::LeftButton)
{
    QTest::mouseClick(button, which, Qt::NoModifier, QPoint(4, 4));
}

} // namespace

// The server, the channel client and the client live through all tests, and the connection
// normally does too. The undo stack, the configuration changes and the view are made anew by init
// for each test and dropped by cleanup, so undo counts start at 0. A test that ends in another
// display mode or with a region changes what the shared client and server hold, which is why many
// tests reset the mode and cleanup clears the region.
class ViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void notConnectedShowsPicture();
    void displayModeSelectsStreamAndDrawing_data();
    void displayModeSelectsStreamAndDrawing();
    void toolBarsCoverNoImagePixel_data();
    void toolBarsCoverNoImagePixel();
    void roiDragSetsRegionThatReachesServer();
    void roiDragThatIsTooSmallGoesOn();
    void roiSelectionEndsWithoutCommand_data();
    void roiSelectionEndsWithoutCommand();
    void edgeDragModifiesRegion();
    void clearRegionAndUndo();
    void roiScaleFallsBackToHelloWidth();
    void colourRangeSelection();
    void colourRangeCancelRestoresMode();
    void viewDiesWhileConnectionsComeAndGo();

private:
    QImage grab() { return m_view->grab().toImage(); }
    QColor pixel(const QPoint& p) { return QColor(grab().pixel(p)); }
    // Waits for the pixel to take the colour (a new frame drawn).
    bool waitForPixel(const QPoint& p, const QColor& colour, int millis = 10000);
    void drag(const QPoint& from, const QPoint& to, Qt::MouseButton button = Qt::LeftButton);
    // Connects the client, retrying while the server still closes the previous connection.
    bool connectClient();

    // Each object is declared after those it refers to, so destruction in reverse order takes the
    // view before the changes, the client and the server.
    std::unique_ptr<dolvane::test::InProcessServer> m_server;
    std::unique_ptr<quorva::test::ChannelClient> m_tool;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<View> m_view;
};

void ViewTest::initTestCase()
{
    qRegisterMetaType<quorva::image::Image*>();
    m_server = std::make_unique<dolvane::test::InProcessServer>();
    // The server in this process tells its channel port, so the test needs no fixed one.
    m_tool = std::make_unique<quorva::test::ChannelClient>(m_server->tirselPort());
    QVERIFY(m_tool->hello());
    // A fresh server's camera is black: every image check works on this scene.
    QVERIFY(m_tool->send("SetCameraSource", quorva::test::sceneBody(250, 180, 350, 260)));
    // Not connected yet; init connects when it finds no connection.
    m_client = std::make_unique<Client>();
}

void ViewTest::cleanupTestCase()
{
    // The clients go before the server they talk to.
    m_client.reset();
    m_tool.reset();
    m_server.reset();
}

// Brings every test to the same start: a visible view, a connection, an unscaled image and the
// scene on screen. The test coordinates are image pixels and hold only after showImageUnscaled.
void ViewTest::init()
{
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    m_view = std::make_unique<View>(*m_client, *m_changes);
    m_view->resize(640, 480);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // The connection of the previous test is reused; connecting is needed for the first test and
    // after one that ended disconnected.
    if (m_client->state() != Client::Connected) {
        QVERIFY(connectClient());
    }
    QTRY_VERIFY(m_view->roiToolbar()->isVisible());
    dolvane::test::showImageUnscaled(*m_view);
    // A new view has no camera image until a frame arrives, so the tests start only after the
    // scene has been drawn.
    QVERIFY(waitForPixel(Part.center(), QColor(200, 200, 200)));
}

void ViewTest::cleanup()
{
    // First, so that no view reacts to the configuration set below.
    m_view.reset();
    // Every test leaves the server without a region.
    auto config = m_client->analyzerConfig();
    // All zero means no region. It is set directly at the client, without passing through the undo
    // stack.
    config.ROI = {};
    m_client->setAnalyzerConfig(config);
    // Before the undo stack to which it holds a reference.
    m_changes.reset();
    m_undo.reset();
}

bool ViewTest::connectClient()
{
    return dolvane::test::connectClient(*m_client, m_server->port());
}

// Grabs the view every 20 ms until the colour is near enough or the time is over. The waiting runs
// the event loop, which is what lets new frames be drawn; the last colour is logged on failure.
bool ViewTest::waitForPixel(const QPoint& p, const QColor& colour, int millis)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < millis) {
        if (near(pixel(p), colour)) {
            return true;
        }
        QTest::qWait(20);
    }
    qWarning() << "pixel" << p << "is" << pixel(p) << "not" << colour;
    return false;
}

// Moves to the start before pressing, then over the middle to the end, so that the view sees
// movement while the button is down. From (170, 130) to (20, 20) the middle is (95, 75).
void ViewTest::drag(const QPoint& from, const QPoint& to, Qt::MouseButton button)
{
    QTest::mouseMove(m_view.get(), from);
    QTest::mousePress(m_view.get(), button, Qt::NoModifier, from);
    QTest::mouseMove(m_view.get(), (from + to) / 2);
    QTest::mouseMove(m_view.get(), to);
    QTest::mouseRelease(m_view.get(), button, Qt::NoModifier, to);
}

void ViewTest::notConnectedShowsPicture()
{
    m_client->disconnect();
    // The tool bar disappears when the view has handled the disconnection; only after that does a
    // grab show the picture for this state.
    QTRY_VERIFY(!m_view->roiToolbar()->isVisible());
    const QImage image = grab();
    QCOMPARE(QColor(image.pixel(20, 20)), QColor(Qt::white));
    // The camera's last image must not stay on screen.
    QCOMPARE(QColor(image.pixel(Part.center())) == QColor(200, 200, 200), false);
    // The display mode survives the disconnection.
    QVERIFY(connectClient());
    QTRY_VERIFY(m_view->roiToolbar()->isVisible());
    QVERIFY(waitForPixel(Part.center(), QColor(200, 200, 200)));
}

void ViewTest::displayModeSelectsStreamAndDrawing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QColor>("inside");
    QTest::addColumn<QColor>("outside");
    QTest::newRow("original") << 0 << 1 << QColor(200, 200, 200) << QColor(30, 30, 30);
    QTest::newRow("binarized") << 1 << 2 << QColor(255, 255, 255) << QColor(0, 0, 0);
    QTest::newRow("both: binarized tint over the original")
        << 2 << 3 << tinted(200) << QColor(30, 30, 30);
}

void ViewTest::displayModeSelectsStreamAndDrawing()
{
    QFETCH(int, mode);
    QFETCH(int, mask);
    QFETCH(QColor, inside);
    QFETCH(QColor, outside);
    // Start from another mode so that the click changes something.
    m_view->setDisplayMode((mode + 1) % 3);
    auto* toolbar = m_view->imageToolbar();
    QWidget* const buttons[] = {toolbar->showOrgImgButton, toolbar->showBinImgButton,
                                toolbar->showBothImgsButton};
    click(buttons[mode]);
    QCOMPARE(m_view->displayMode(), mode);
    QVERIFY(toolbar->showOrgImgButton->checked == (mode == 0));
    QVERIFY(toolbar->showBinImgButton->checked == (mode == 1));
    QVERIFY(toolbar->showBothImgsButton->checked == (mode == 2));
    // The server streams exactly the parts of the mode.
    QTRY_COMPARE_WITH_TIMEOUT(streamingMask(*m_client), mask, 10000);
    QVERIFY(waitForPixel(Part.center(), inside));
    // A point far from the part. Waiting for inside and outside makes sure that the single grab
    // below shows a frame of the new mode.
    QVERIFY(waitForPixel(QPoint(100, 400), outside));
    // Whole rectangle, within a pixel of its edges.
    const QImage image = grab();
    // All corners are read from one grab, so they belong to the same frame.
    for (const QPoint p : {Part.topLeft() + QPoint(1, 1), Part.bottomRight() - QPoint(1, 1)}) {
        QVERIFY2(near(QColor(image.pixel(p)), inside), qPrintable(QColor(image.pixel(p)).name()));
    }
    for (const QPoint p : {Part.topLeft() - QPoint(2, 2), Part.bottomRight() + QPoint(2, 2)}) {
        QVERIFY2(near(QColor(image.pixel(p)), outside), qPrintable(QColor(image.pixel(p)).name()));
    }
    // Clicking the checked button again leaves it checked.
    click(buttons[mode]);
    // The array holds plain widgets, and `checked` is a member of the button class.
    QVERIFY(static_cast<quorva::gui::widgets::IconToolButton*>(buttons[mode])->checked);
    m_view->setDisplayMode(0);
}

// The sizes cover both limits of the layout, a view that is tall for the 4:3 image and one that is
// wide, besides the usual and a small size.
void ViewTest::toolBarsCoverNoImagePixel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as wide as the image") << QSize(640, 480);
    QTest::newRow("taller than the image") << QSize(480, 600);
    QTest::newRow("wider than the image") << QSize(1000, 480);
    QTest::newRow("small") << QSize(200, 150);
}

void ViewTest::toolBarsCoverNoImagePixel()
{
    QFETCH(QSize, size);
    m_view->resize(size);
    // Grabbing also delivers the pending resize, so the areas read below belong to the new size.
    const QImage picture = grab();
    QVERIFY(!picture.isNull());
    const QRectF area = m_view->imageArea();
    QVERIFY(area.width() > 0.0 && area.height() > 0.0);
    for (const QWidget* toolbar :
         std::initializer_list<const QWidget*>{m_view->imageToolbar(), m_view->roiToolbar()}) {
        QVERIFY(toolbar->isVisible());
        QVERIFY2(!area.intersects(QRectF(toolbar->geometry())),
                 qPrintable(QStringLiteral("tool bar at x %1, image area to x %2")
                                .arg(toolbar->geometry().left())
                                .arg(area.right())));
    }
    // The image keeps its aspect and takes the width left of the tool bars or the height.
    QVERIFY(std::abs(area.width() * 3.0 - area.height() * 4.0) < 1e-6);
    // One of the two limits must be reached; otherwise the image would be drawn smaller than the
    // space allows.
    QVERIFY(std::abs(area.width() - m_view->pictureArea().width()) < 1e-6 ||
            std::abs(area.height() - size.height()) < 1e-6);
}

// Follows a region from the drag through the undo stack and the client to the server, whose object
// count shows whether it analyses the region only.
void ViewTest::roiDragSetsRegionThatReachesServer()
{
    m_client->setStreamingConfig(1 | 4);
    // The part is found before there is a region, so the later 0 is an effect of the region.
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), std::int32_t{1}, 10000);

    click(m_view->roiToolbar()->setROIButton);
    QCOMPARE(m_view->interactionState(), View::RoiArmed);
    QVERIFY(!m_view->roiToolbar()->clearROIButton->isEnabled());
    // Bottom-right to top-left: still a positive region, away from the part.
    drag(QPoint(170, 130), QPoint(20, 20));
    QCOMPARE(m_view->interactionState(), View::Idle);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QString("Set region of interest (ROI)"));
    const auto roi = m_client->analyzerConfig().ROI;
    // The drag covers 151 x 111 pixels, both ends included. Width and height must come out
    // positive although it ran backwards.
    QVERIFY(roi.Width > 100 && roi.Height > 100);
    QVERIFY(roi.X >= 19 && roi.X <= 22 && roi.Y >= 19 && roi.Y <= 22);
    // Waited for, because the view learns of the new configuration through an event.
    QTRY_VERIFY(m_view->roiToolbar()->clearROIButton->isEnabled());
    QCOMPARE(m_view->roi().Width, roi.Width);

    // The server analyses only the region now: the part is outside it.
    m_client->setStreamingConfig(1 | 4);
    // The region ends near x 170 and the part begins at x 250.
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), std::int32_t{0}, 10000);
    m_undo->undo();
    QCOMPARE(m_client->analyzerConfig().ROI.Width, std::int16_t{0});
    // Undo changes the client's configuration at once, but the server's count follows only with a
    // later frame.
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), std::int32_t{1}, 10000);
    m_undo->redo();
    QCOMPARE(m_client->analyzerConfig().ROI.Width, roi.Width);
    m_view->setDisplayMode(0);
}

void ViewTest::roiDragThatIsTooSmallGoesOn()
{
    click(m_view->roiToolbar()->setROIButton);
    // Exactly 100 pixels is too small: the release keeps the drag.
    drag(QPoint(50, 50), QPoint(150, 150));
    // The size test uses the distance between the ends, here 150 - 50 = 100, and wants more than
    // that.
    QCOMPARE(m_view->interactionState(), View::RoiDragging);
    QCOMPARE(m_undo->count(), 0);
    // The rubber band is red while too small.
    QTest::mouseMove(m_view.get(), QPoint(150, 150));
    const QImage small = grab();
    // The top edge of the band may be painted on row 50 or 51, so either one may be red; the
    // background there is only 30.
    QVERIFY(QColor(small.pixel(100, 50)).red() > 150 || QColor(small.pixel(100, 51)).red() > 150);
    QTest::mouseMove(m_view.get(), QPoint(151, 151));
    // One pixel more gives a distance of 101, and the same drag is accepted by this second
    // release.
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(151, 151));
    QCOMPARE(m_view->interactionState(), View::Idle);
    QCOMPARE(m_undo->count(), 1);
    const auto roi = m_client->analyzerConfig().ROI;
    QCOMPARE(roi.X, std::int16_t{50});
    // 151 - 50 + 1 = 102, as both end pixels belong to the region.
    QCOMPARE(roi.Width, std::int16_t{102});
}

void ViewTest::roiSelectionEndsWithoutCommand_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("escape during the drag") << 0;
    QTest::newRow("right-button release of a large drag") << 1;
    QTest::newRow("set button unchecked") << 2;
}

void ViewTest::roiSelectionEndsWithoutCommand()
{
    QFETCH(int, how);
    click(m_view->roiToolbar()->setROIButton);
    QTest::mouseMove(m_view.get(), QPoint(30, 30));
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    // At 270 pixels each way a left release would be accepted here, so a missing command is due to
    // the way the drag is ended.
    QTest::mouseMove(m_view.get(), QPoint(300, 300));
    QCOMPARE(m_view->interactionState(), View::RoiDragging);
    if (how == 0) {
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
    } else if (how == 1) {
        // A right release ends the selection although the left button began it.
        QTest::mouseRelease(m_view.get(), Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    } else {
        click(m_view->roiToolbar()->setROIButton);
    }
    QCOMPARE(m_view->interactionState(), View::Idle);
    QVERIFY(!m_view->roiToolbar()->setROIButton->checked);
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE(m_client->analyzerConfig().ROI.Width, std::int16_t{0});
}

// Checks the hover range, the drag of the top edge and its limit. The region starts as x 100, y
// 100, 300 wide and 200 high, so its bottom stays at 300 throughout.
void ViewTest::edgeDragModifiesRegion()
{
    auto config = m_client->analyzerConfig();
    config.ROI = {100, 100, 300, 200};
    // Set at the client without an undo command, so the first drag below is command number one.
    m_client->setAnalyzerConfig(config);
    QTRY_COMPARE(m_view->roi().Width, std::int16_t{300});

    // 3 pixels from the top edge it is hovered, 4 pixels away it is not.
    QTest::mouseMove(m_view.get(), QPoint(250, 104));
    QCOMPARE(m_view->hoveredEdges(), 0);
    QTest::mouseMove(m_view.get(), QPoint(250, 103));
    // Bit 1 stands for the top edge.
    QCOMPARE(m_view->hoveredEdges(), 1);
    QCOMPARE(m_view->cursor().shape(), Qt::SizeVerCursor);
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 103));
    QTest::mouseMove(m_view.get(), QPoint(250, 60));
    QTest::mouseMove(m_view.get(), QPoint(250, 50));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 50));
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QString("Modify region of interest (ROI)"));
    const auto roi = m_client->analyzerConfig().ROI;
    // The edge goes to the pointer itself: the 3 pixels between the grab point 103 and the old
    // edge 100 are not carried along, or it would end at 47.
    QCOMPARE(roi.Y, std::int16_t{50});
    // The bottom stays at 300, so the height grows from 200 to 300 - 50 = 250.
    QCOMPARE(roi.Height, std::int16_t{250});
    QCOMPARE(roi.X, std::int16_t{100});

    // Dragging the top edge past the bottom stops 100 pixels above it.
    QTest::mouseMove(m_view.get(), QPoint(250, 51));
    QCOMPARE(m_view->hoveredEdges(), 1);
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 51));
    QTest::mouseMove(m_view.get(), QPoint(250, 400));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 400));
    // The pointer went to 400, but the edge stops at 300 - 100 = 200, which leaves the smallest
    // height of 100.
    QCOMPARE(m_client->analyzerConfig().ROI.Y, std::int16_t{200});
    QCOMPARE(m_client->analyzerConfig().ROI.Height, std::int16_t{100});
    QCOMPARE(m_undo->count(), 2);
}

void ViewTest::clearRegionAndUndo()
{
    auto config = m_client->analyzerConfig();
    config.ROI = {10, 20, 300, 200};
    m_client->setAnalyzerConfig(config);
    // Also tells that the view has taken over the region; before that the button would not react.
    QTRY_VERIFY(m_view->roiToolbar()->clearROIButton->isEnabled());
    click(m_view->roiToolbar()->clearROIButton);
    QCOMPARE(m_undo->text(0), QString("Clear region of interest (ROI)"));
    // Clearing resets the position together with the size.
    const auto cleared = m_client->analyzerConfig().ROI;
    QCOMPARE(cleared.X, std::int16_t{0});
    QCOMPARE(cleared.Width, std::int16_t{0});
    QVERIFY(!m_view->roiToolbar()->clearROIButton->isEnabled());
    m_undo->undo();
    QCOMPARE(m_client->analyzerConfig().ROI.Width, std::int16_t{300});
    // The client has the old region back at once, while the view takes it over through an event.
    QTRY_COMPARE(m_view->roi().X, std::int16_t{10});
    QTRY_VERIFY(m_view->roiToolbar()->clearROIButton->isEnabled());
}

void ViewTest::roiScaleFallsBackToHelloWidth()
{
    // A record without an original image (binarized-only streaming): the scale comes from the
    // server's hello, so a drag still gives the region it covers.
    Image binarized(640, 480, 1, Image::FormatGrey, Image::ColourSpaceGrey, Image::Init::Cleared);
    // The empty first image stands for the missing original; the binarized one has the scene's
    // size.
    m_client->showRecordedFrame(Image(), binarized, quorva::analysis::Frame(),
                                quorva::database::Matchings());
    QTRY_COMPARE(m_view->pixelScale(), 1.0);
    click(m_view->roiToolbar()->setROIButton);
    drag(QPoint(40, 40), QPoint(300, 250));
    // Reset before the checks, because a failing QCOMPARE leaves the test at once and the shared
    // client would stay on the recorded frame in the next one.
    m_client->showingRecordedFrame = 0;
    QCOMPARE(m_undo->count(), 1);
    const auto roi = m_client->analyzerConfig().ROI;
    QCOMPARE(roi.X, std::int16_t{40});
    // 300 - 40 + 1 = 261, and for the height 250 - 40 + 1 = 211; a wrong scale would show in both.
    QCOMPARE(roi.Width, std::int16_t{261});
    QCOMPARE(roi.Height, std::int16_t{211});
}

// Selects a piece of the image and checks which pixels are handed over. It begins in the binarized
// mode, so that both the switch to the original image and the return can be seen.
void ViewTest::colourRangeSelection()
{
    m_view->setDisplayMode(1);
    std::vector<Image> results;
    connect(m_view.get(), &View::finishedCRS, this,
            [&results](Image& image) { results.push_back(image); });
    m_view->triggerCRS(true);
    QCOMPARE(m_view->displayMode(), 0);
    QCOMPARE(m_view->interactionState(), View::ColourRangeArmed);
    // The selection is checked against original grey values, so the drag waits until that image is
    // on screen.
    QVERIFY(waitForPixel(Part.center(), QColor(200, 200, 200)));
    // A release where the drag began keeps it running.
    QTest::mouseMove(m_view.get(), QPoint(270, 200));
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(270, 200));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(270, 200));
    QCOMPARE(m_view->interactionState(), View::ColourRangeDragging);
    // Dragged up-left across the part's corner: ordered corners, both ends included.
    QTest::mouseMove(m_view.get(), QPoint(240, 170));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(240, 170));
    QCOMPARE(m_view->interactionState(), View::Idle);
    QCOMPARE(results.size(), std::size_t{1});
    const Image& region = results.front();
    // 270 - 240 + 1 = 31, both ends included; the height is the same from 170 to 200.
    QCOMPARE(region.width(), std::int16_t{31});
    QCOMPARE(region.height(), std::int16_t{31});
    QCOMPARE(int(region.data()[0]), 30);             // (240, 170) background
    // Rows follow each other without gaps, so a pixel is at row * 31 + column: 30 * 31 + 30 = 960
    // is the last one.
    QCOMPARE(int(region.data()[30 * 31 + 30]), 200); // (270, 200) part
    QCOMPARE(int(region.data()[10 * 31 + 10]), 200); // (250, 180) first part pixel
    // (249, 179), index 288, is the last background pixel on the diagonal before the part, so a
    // shift by one pixel would be noticed.
    QCOMPARE(int(region.data()[9 * 31 + 9]), 30);
    // The mode of before the selection comes back.
    QCOMPARE(m_view->displayMode(), 1);
    m_view->setDisplayMode(0);
}

// Mode 2 differs from the mode the selection switches to, so its return shows that the old mode
// was remembered.
void ViewTest::colourRangeCancelRestoresMode()
{
    m_view->setDisplayMode(2);
    std::vector<Image> results;
    connect(m_view.get(), &View::finishedCRS, this,
            [&results](Image& image) { results.push_back(image); });
    m_view->triggerCRS(true);
    QTest::mouseMove(m_view.get(), QPoint(100, 100));
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(m_view.get(), QPoint(150, 150));
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QCOMPARE(m_view->interactionState(), View::Idle);
    // Cancelling also sends finishedCRS, once, with an empty image; a receiver can tell it by the
    // width 0.
    QCOMPARE(results.size(), std::size_t{1});
    QCOMPARE(results.front().width(), std::int16_t{0});
    QCOMPARE(m_view->displayMode(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(streamingMask(*m_client), 3, 10000);
    // Starting the region selection also cancels a colour range.
    m_view->triggerCRS(true);
    click(m_view->roiToolbar()->setROIButton);
    // The second cancellation reports an empty image as well, and the region selection is armed
    // after it.
    QCOMPARE(results.size(), std::size_t{2});
    QCOMPARE(m_view->interactionState(), View::RoiArmed);
    QCOMPARE(m_view->displayMode(), 2);
    // Leaves the region selection, so that nothing is armed at the end.
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    m_view->setDisplayMode(0);
}

// Builds and destroys views while another thread connects and disconnects the client they listen
// to, so that events meet views at every stage of their life.
void ViewTest::viewDiesWhileConnectionsComeAndGo()
{
    // The test's own view goes too, so that the listener count at the end is about the views of
    // the loop.
    m_view.reset();
    std::atomic<bool> running{true};
    std::thread churn([&] {
        while (running) {
            try {
                // An exception that left the thread function would end the whole program, so
                // refused attempts are caught here.
                m_client->connect("127.0.0.1", m_server->port());
            } catch (const std::exception&) {
                // a refused attempt is part of the churn
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_client->disconnect();
        }
    });
    for (int i = 0; i < 40; ++i) {
        auto view = std::make_unique<View>(*m_client, *m_changes);
        view->resize(320, 240);
        view->show();
        QTest::qWait(10);
        view.reset();
        // Delivers what was queued while the view was alive, to show that nothing still reaches
        // it.
        QCoreApplication::processEvents();
    }
    running = false;
    // The thread uses local variables by reference and drives the same client, so it must have
    // ended before the reconnect.
    churn.join();
    QVERIFY(connectClient());
    // Each view has to take its listener off the client, whatever the connection was doing when it
    // died.
    QCOMPARE(m_client->listenerCount(), 0);
}

QTEST_MAIN(ViewTest)
#include "ViewTest.moc"
