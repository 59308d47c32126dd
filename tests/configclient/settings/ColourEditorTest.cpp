// The camera page's colour threshold editor against a colour camera module this test registers:
// the conversions between the record's 192 hue steps and 8-bit values and the degrees and
// percent shown, the colour range of a selected area (also across hue step 0), a range picked
// by dragging over the live colour image of a camera server in this process, and a selection
// that stays safe when the editor is rebuilt or the selection is cancelled.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <chrono>
#include <memory>
#include <thread>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/RootTask.h"
#include "configclient/tasks/camera/Task.h"
#include "configclient/tasks/camera/View.h"
#include "configclient/windows/settings/camera/CameraConfigView.h"
#include "configclient/windows/settings/camera/ColorThresholdConfigBox.h"
#include "configclient/windows/settings/camera/ColourRange.h"
#include "configclient/windows/settings/camera/HsvUnits.h"
#include "platform/kelm_qt/colorrangefinder/ColorBox.h"
#include "platform/kelm_qt/colorrangefinder/SpinBoxGroup.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/camera/CameraFactory.h"
#include "vision/camera/CameraImpl.h"
#include "vision/concurrent/Lock.h"
#include "vision/image/Image.h"

using dolvane::tasks::RootTask;
using dolvane::tasks::TaskFactory;
using dolvane::tasks::camera::View;
using dolvane::windows::settings::camera::CameraConfigView;
using dolvane::windows::settings::camera::ColorThresholdConfigBox;
using quorva::com::client::Client;
using quorva::image::Image;

namespace {

// Tests the colour threshold editor in three layers: the unit conversions and the range search as
// plain functions, the editor against an offline client, and picking by mouse with a server in the
// same process. For a pick, ColourCamera's picture travels from the server to the client and into
// the camera view; the button arms that view, a drag selects an area, and the area's range becomes
// one undo step on the camera record. The record change then replaces the editor, so tests fetch
// it again through colour(). The camera module is registered once, before init() builds the first
// client.
const std::string ColourModule = "Colour Test Camera (640x480)";

// Hue, saturation and value of the test camera's picture at (x, y). Area A (100..299 x
// 100..299) holds hues 20..100, saturations 100..149 and values 60..89; area B (360..559 x
// 100..299) holds hues 2 and 185 in alternate columns (a range through hue step 0) at full
// saturation and value 200; elsewhere black.
std::array<std::uint8_t, 3> pictureAt(int x, int y)
{
    if (x >= 100 && x < 300 && y >= 100 && y < 300) {
        // Hues repeat after 81 columns, values after 30 columns and saturations after 50 rows, so
        // a selection at least that large inside the area meets the full ranges: x = 180 has hue
        // 100, x = 181 has hue 20 again.
        return {static_cast<std::uint8_t>(20 + (x - 100) % 81),
                static_cast<std::uint8_t>(100 + (y - 100) % 50),
                static_cast<std::uint8_t>(60 + (x - 100) % 30)};
    }
    if (x >= 360 && x < 560 && y >= 100 && y < 300) {
        // The two hues are 183 steps apart; the shorter way round the 192-step circle leads
        // through step 0 and is 9 steps long.
        return {static_cast<std::uint8_t>(x % 2 != 0 ? 185 : 2), 255, 200};
    }
    return {0, 0, 0};
}

// A camera module that delivers the planar HSV picture above and an empty binarized image.
class ColourCamera : public quorva::camera::CameraImpl {
public:
    bool isOpen() const override { return m_open; }
    void open() override
    {
        m_original = Image(640, 480, 3, Image::FormatPlanar, Image::ColourSpaceHsv);
        std::uint8_t* planes = m_original.data();
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const auto hsv = pictureAt(x, y);
                for (int c = 0; c < 3; ++c) {
                    // Planar layout: channel c starts at c x 307200. The saturation of (100, 100)
                    // lies at 307200 + 64000 + 100 = 371300.
                    planes[c * 640 * 480 + y * 640 + x] = hsv[static_cast<std::size_t>(c)];
                }
            }
        }
        m_binarized =
            Image(640, 480, 1, Image::FormatGrey, Image::ColourSpaceGrey, Image::Init::Cleared);
        m_open = true;
    }
    void close() override { m_open = false; }
    void grab(Image*& original, Image*& binarized) override
    {
        // Paces the grabbing loop to at most 50 pictures a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // While the original is not enabled the caller gets null for it. Both pointers lead to
        // members that outlive the call, so release() has nothing to free.
        original = isOriginalImageEnabled() ? &m_original : nullptr;
        binarized = &m_binarized;
    }
    void release() override {}
    void overrideImage(const Image*) override {}
    bool isImageSourceOverridden() const override { return false; }
    std::int16_t getWidth() const override { return 640; }
    std::int16_t getHeight() const override { return 480; }
    bool isColor() const override { return true; }

private:
    bool m_open = false;
    Image m_original;
    Image m_binarized;
};

// A planar HSV image of the given hues (one row), with saturation s and value v.
Image hsvRow(const std::vector<std::uint8_t>& hues, std::uint8_t s = 90, std::uint8_t v = 40)
{
    const auto width = static_cast<std::int16_t>(hues.size());
    Image image(width, 1, 3, Image::FormatPlanar, Image::ColourSpaceHsv);
    for (std::size_t i = 0; i < hues.size(); ++i) {
        image.data()[i] = hues[i];
        // The saturation rises by one per column, so the expected ranges show that the whole row
        // was read: three columns give 90..92.
        image.data()[hues.size() + i] = static_cast<std::uint8_t>(s + i);
        image.data()[2 * hues.size() + i] = v;
    }
    return image;
}

int originalChannels(Client& client)
{
    // Width and channel count must come from the same image, so both are read under the client's
    // data lock. A result of 0 means that there is no image yet.
    quorva::concurrent::Lock lock(client.dataLock);
    return client.originalImage.width() > 0 ? client.originalImage.channels() : 0;
}

// A second task with just a label as its view, so that the root task can have something other than
// the camera task in front.
class StandIn : public dolvane::tasks::Task {
public:
    explicit StandIn(const QString& name) : Task(name) { setView(new QLabel(name)); }
};

} // namespace

Q_DECLARE_METATYPE(Image)

class ColourEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void conversions_data();
    void conversions();
    void colourRange_data();
    void colourRange();
    void editorShowsTheRecordAndPushesFinishedEdits();
    void moduleChoiceIsOneStepAndSwapsTheEditor();
    void pickFromTheLiveImage();
    void cameraChangeWhileArmedCancelsTheSelection();
    void escapeCancelsTheSelection();
    void otherTaskAsksBeforeArming();

private:
    ColorThresholdConfigBox* colour()
    {
        // Null while the page shows the grey-level editor. A record change deletes the editor, so
        // a pointer taken earlier is stale afterwards.
        return qobject_cast<ColorThresholdConfigBox*>(m_page->thresholdEditor());
    }
    View* view() const { return m_cameraTask->cameraView(); }
    void useColourModule();
    void connect(dolvane::test::InProcessServer& server);
    void drag(const QPoint& imageFrom, const QPoint& imageTo);

    // Set once in initTestCase() and kept for the later tests, since the factory is a singleton.
    // Client and server share the process, so the pointer can be compared on both sides.
    const quorva::camera::CameraConfig::Entry* m_colourEntry = nullptr;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<RootTask> m_root;
    dolvane::tasks::camera::Task* m_cameraTask = nullptr;
    std::unique_ptr<CameraConfigView> m_page;
};

void ColourEditorTest::initTestCase()
{
    auto& factory = quorva::camera::CameraFactory::singleton();
    factory.addImplementation<ColourCamera>(ColourModule, "HSV test pictures");
    m_colourEntry = factory.find(ColourModule);
    QVERIFY(m_colourEntry != nullptr);
}

void ColourEditorTest::init()
{
    m_client = std::make_unique<Client>();
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    Client& client = *m_client;
    dolvane::project::ConfigurationChanges& changes = *m_changes;
    // The lambdas capture the objects themselves through local references, not the unique_ptr
    // members, so they remain usable after init() returns.
    std::vector<TaskFactory> factories{
        [&client, &changes]() -> std::unique_ptr<dolvane::tasks::Task> {
            return std::make_unique<dolvane::tasks::camera::Task>(client, changes);
        },
        []() -> std::unique_ptr<dolvane::tasks::Task> {
            return std::make_unique<StandIn>(QStringLiteral("Database"));
        }};
    m_root = std::make_unique<RootTask>(factories);
    m_cameraTask = qobject_cast<dolvane::tasks::camera::Task*>(m_root->findTask("Camera"));
    QVERIFY(m_cameraTask != nullptr);
    // With the camera task in front, arming raises no question. The fixed size and the exposed
    // window give the mouse tests an image area to drag over.
    m_root->setCurrentTask(m_cameraTask);
    m_root->viewStack()->resize(640, 480);
    m_root->viewStack()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_root->viewStack()));
    m_page = std::make_unique<CameraConfigView>(*m_client, *m_changes, m_root.get());
}

void ColourEditorTest::cleanup()
{
    // The page goes first, as it was given the root task, the change object and the client. Some
    // tests end without disconnecting, so an open connection is closed before the tasks and their
    // views go.
    m_page.reset();
    if (m_client->state() == Client::Connected) {
        m_client->disconnect();
    }
    m_root.reset();
    m_changes.reset();
    m_undo.reset();
    m_client.reset();
}

void ColourEditorTest::useColourModule()
{
    // Writes the record without an undo step. The hue range is a single step and the saturation
    // bounds are reversed, so a range picked from area A or B differs from it.
    auto config = m_client->cameraConfig();
    config.implementation = m_colourEntry;
    config.LowerValH = 10;
    config.GreaterValH = 10;
    config.LowerValS = 255;
    config.GreaterValS = 0;
    m_client->setCameraConfig(config);
    QTRY_VERIFY(colour() != nullptr);
}

void ColourEditorTest::connect(dolvane::test::InProcessServer& server)
{
    server.connect(*m_client);
    QCOMPARE(m_client->state(), Client::Connected);
    QTRY_COMPARE(m_page->moduleSelector()->currentText(),
                 QStringLiteral("Still Image Camera (640x480)"));
    // Set while connected, so that the server gets the colour module too and delivers its
    // pictures.
    useColourModule();
    QTRY_VERIFY(colour()->chooseButton()->isEnabled());
    // The view requests its images here; the wait then runs until one with three channels is in
    // the client, because a pick needs colour data.
    view()->sendStreamingConfig();
    QTRY_COMPARE_WITH_TIMEOUT(originalChannels(*m_client), 3, 15000);
}

void ColourEditorTest::drag(const QPoint& imageFrom, const QPoint& imageTo)
{
    const double scale = view()->pixelScale();
    // pixelScale() counts image pixels per view pixel, so image distances are divided by it: at
    // scale 2 the image point (110, 110) lies 55 view pixels right of and below the image's
    // corner.
    QVERIFY(scale > 0.0);
    const QPointF origin = view()->imageArea().topLeft();
    const auto toView = [&](const QPoint& p) { return (origin + QPointF(p) / scale).toPoint(); };
    QTest::mouseMove(view(), toView(imageFrom));
    QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, toView(imageFrom));
    QTest::mouseMove(view(), toView(imageTo));
    QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, toView(imageTo));
}

void ColourEditorTest::conversions_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<double>("shown");
    QTest::addColumn<bool>("hue");
    QTest::addColumn<double>("entered");
    QTest::addColumn<int>("storedBack");

    // A hue step is 360 / 192 = 1.875 degrees, counted from 300 degrees: 300 + 10 x 1.875 =
    // 318.75.
    QTest::newRow("hue step 10") << 10 << 318.75 << true << 318.75 << 10;
    QTest::newRow("hue step 0 lies at 300 degrees") << 0 << 300.0 << true << 300.0 << 0;
    // 32 steps are 60 degrees and reach 360, which is shown as 0; entering 360 leads back to the
    // same step.
    QTest::newRow("hue step 32 lies at 0 degrees") << 32 << 0.0 << true << 360.0 << 32;
    // 196 lies 4 past the circle's 192 steps, so it is shown like step 4 and comes back as 4, not
    // 196.
    QTest::newRow("a record hue above the circle") << 196 << 307.5 << true << 307.5 << 4;
    // -100 is the same as 260 degrees, which lies 320 degrees past 300; 320 / 1.875 = 170.7 rounds
    // to 171.
    QTest::newRow("negative degrees wrap forward") << 171 << 260.625 << true << -100.0 << 171;
    // The smallest 32-bit integer, -2147483648, leaves 64 modulo 192, the step expected here.
    QTest::newRow("far negative degrees saturate first") << 0 << 300.0 << true << -1e12 << 64;
    QTest::newRow("full saturation") << 255 << 100.0 << false << 100.0 << 255;
    QTest::newRow("zero saturation") << 0 << 0.0 << false << 0.0 << 0;
    // 100.2 % of 255 is 255.5 and must stop at 255 instead of wrapping to 0.
    QTest::newRow("percent above 100 saturates") << 255 << 100.0 << false << 100.2 << 255;
    QTest::newRow("negative percent saturates") << 0 << 0.0 << false << -1.0 << 0;
    // 64 of 255 is 25.098 %, or 25.1 with one decimal; 25.1 % of 255 is 64.005, so one decimal is
    // enough to come back to 64.
    QTest::newRow("one decimal round trip") << 64 << 64 * 100.0 / 255.0 << false << 25.1 << 64;
}

void ColourEditorTest::conversions()
{
    namespace units = dolvane::windows::settings::camera;
    QFETCH(int, stored);
    QFETCH(double, shown);
    QFETCH(bool, hue);
    QFETCH(double, entered);
    const auto byte = static_cast<std::uint8_t>(stored);
    QCOMPARE(hue ? units::hueToDegrees(byte) : units::eightBitToPercent(byte), shown);
    QTEST(static_cast<int>(hue ? units::degreesToHue(entered) : units::percentToEightBit(entered)),
          "storedBack");
}

void ColourEditorTest::colourRange_data()
{
    QTest::addColumn<Image>("image");
    QTest::addColumn<QList<int>>("minimums"); // empty: no range
    QTest::addColumn<QList<int>>("maximums");

    QTest::newRow("one hue") << hsvRow({10, 10, 10}) << QList<int>{10, 90, 40}
                             << QList<int>{10, 92, 40};
    // 185 and 2 are 183 steps apart, more than half the circle, so the range runs the other way
    // and its minimum, 185, is the larger number.
    QTest::newRow("hues across step 0")
        << hsvRow({2, 185, 2}) << QList<int>{185, 90, 40} << QList<int>{2, 92, 40};
    QTest::newRow("hues within half a turn")
        << hsvRow({20, 100}) << QList<int>{20, 90, 40} << QList<int>{100, 91, 40};
    // The border case: 96 is exactly half of 192, and the range turns round only beyond that.
    QTest::newRow("exactly half a turn stays")
        << hsvRow({0, 96}) << QList<int>{0, 90, 40} << QList<int>{96, 91, 40};
    Image grey(3, 2, 1, Image::FormatGrey, Image::ColourSpaceGrey);
    const std::uint8_t greys[] = {7, 200, 33, 9, 150, 8};
    std::copy(std::begin(greys), std::end(greys), grey.data());
    QTest::newRow("grey area") << grey << QList<int>{7} << QList<int>{200};
    QTest::newRow("empty area") << Image() << QList<int>{} << QList<int>{};
    // This image has a width but no pixels, so there is nothing to take a minimum from.
    QTest::newRow("area without rows") << Image(5, 0, 3, Image::FormatPlanar, Image::ColourSpaceHsv)
                                       << QList<int>{} << QList<int>{};
    QTest::newRow("interleaved colour")
        << Image(2, 2, 3, Image::FormatInterleaved, Image::ColourSpaceRgb, Image::Init::Cleared)
        << QList<int>{} << QList<int>{};
}

void ColourEditorTest::colourRange()
{
    QFETCH(Image, image);
    QFETCH(QList<int>, minimums);
    QFETCH(QList<int>, maximums);
    const auto range = dolvane::computeColourRange(image);
    // Empty expected lists stand for no range, which has to be settled before the result is
    // dereferenced.
    if (minimums.isEmpty()) {
        QVERIFY(!range);
        return;
    }
    QVERIFY(range);
    QCOMPARE(QList<int>(range->minimums.begin(), range->minimums.end()), minimums);
    QCOMPARE(QList<int>(range->maximums.begin(), range->maximums.end()), maximums);
}

void ColourEditorTest::editorShowsTheRecordAndPushesFinishedEdits()
{
    useColourModule();
    QCOMPARE(m_page->moduleSelector()->currentText(), QString::fromStdString(ColourModule));
    QCOMPARE(m_undo->count(), 0);
    auto* boxes = colour()->spinBoxes();
    QCOMPARE(boxes->hueMin(), 319); // 318.75 degrees in whole degrees
    QCOMPARE(boxes->satMin(), 100.0);
    QCOMPARE(boxes->satMax(), 0.0);  // a lower bound above the upper is kept
    QCOMPARE(boxes->valMin(), 25.1); // 64 of 255
    QCOMPARE(colour()->colorDisplay()->colors(), boxes->ranges());
    QVERIFY(!colour()->chooseButton()->isEnabled()); // not connected

    QPointer<ColorThresholdConfigBox> before = colour();
    boxes->valMaxBox()->stepBy(1); // 76.9 % -> 77.9 %
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Changed threshold value"));
    // 77.9 % of 255 is 198.6, stored as 199. That is 78.04 %, so the rebuilt editor shows 78.0 and
    // not the 77.9 the step led to.
    QCOMPARE(m_client->cameraConfig().GreaterValV, 199);
    // The other bounds keep their stored values although the boxes show rounded ones: 319 degrees
    // convert to step 10.1, which is 10 again.
    QCOMPARE(m_client->cameraConfig().LowerValH, 10);
    QCOMPARE(m_client->cameraConfig().LowerValS, 255);
    QTRY_VERIFY(!before); // the record change rebuilt the editor
    QCOMPARE(colour()->spinBoxes()->valMax(), 78.0);
    QCOMPARE(m_undo->count(), 1);

    m_undo->undo();
    QCOMPARE(m_client->cameraConfig().GreaterValV, 196);
    QTRY_COMPARE(colour()->spinBoxes()->valMax(), 76.9);
    QCOMPARE(m_undo->count(), 1);
}

void ColourEditorTest::moduleChoiceIsOneStepAndSwapsTheEditor()
{
    QVERIFY(colour() == nullptr); // the still image camera's grey editor
    m_page->moduleSelector()->setCurrentText(QString::fromStdString(ColourModule));
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Change camera module"));
    QCOMPARE(m_client->cameraConfig().implementation, m_colourEntry);
    QVERIFY(colour() != nullptr); // swapped at once, not only on the notice
    QTest::qWait(20);
    QCOMPARE(m_undo->count(), 1);

    m_undo->undo();
    QTRY_VERIFY(colour() == nullptr && m_page->thresholdEditor() != nullptr);
    QCOMPARE(m_page->moduleSelector()->currentText(),
             QStringLiteral("Still Image Camera (640x480)"));
    QCOMPARE(m_undo->count(), 1);
}

void ColourEditorTest::pickFromTheLiveImage()
{
    dolvane::test::InProcessServer server;
    connect(server);
    QTRY_VERIFY_WITH_TIMEOUT(server.server().camera().getConfig().implementation == m_colourEntry,
                             15000);
    const int steps = m_undo->count();

    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton);
    QVERIFY(colour()->chooseButton()->isChecked());
    QCOMPARE(view()->interactionState(), View::ColourRangeArmed);
    // The drag spans about 180 columns and rows, enough for the 81 hues, 30 values and 50
    // saturations. The margin of some ten pixels keeps rounding in the view from reaching the
    // black surroundings.
    drag(QPoint(110, 110), QPoint(290, 290)); // inside area A
    QCOMPARE(view()->interactionState(), View::Idle);
    QCOMPARE(m_undo->count(), steps + 1);
    QCOMPARE(m_undo->text(steps), QStringLiteral("Changed threshold value"));
    auto config = m_client->cameraConfig();
    QCOMPARE(config.LowerValH, 20);
    QCOMPARE(config.GreaterValH, 100);
    QCOMPARE(config.LowerValS, 100);
    QCOMPARE(config.GreaterValS, 149);
    QCOMPARE(config.LowerValV, 60);
    QCOMPARE(config.GreaterValV, 89);
    QTRY_VERIFY_WITH_TIMEOUT(server.server().camera().getConfig().GreaterValS == 149, 15000);

    // Area B: hues on both sides of step 0 give a range through it.
    QTRY_VERIFY(colour() != nullptr && colour()->chooseButton()->isEnabled());
    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton);
    drag(QPoint(370, 120), QPoint(540, 280));
    QCOMPARE(m_undo->count(), steps + 2);
    config = m_client->cameraConfig();
    QCOMPARE(config.LowerValH, 185);
    QCOMPARE(config.GreaterValH, 2);
    QCOMPARE(config.LowerValS, 255);
    QCOMPARE(config.GreaterValS, 255);
    QCOMPARE(config.LowerValV, 200);
    QCOMPARE(config.GreaterValV, 200);

    // Takes back the second pick only, so area A's range returns; hue step 20 is 337.5 degrees,
    // shown as 338.
    m_undo->undo();
    QTRY_VERIFY_WITH_TIMEOUT(server.server().camera().getConfig().LowerValH == 20, 15000);
    QTRY_COMPARE(colour()->spinBoxes()->hueMin(), 338); // hue step 20
}

void ColourEditorTest::cameraChangeWhileArmedCancelsTheSelection()
{
    dolvane::test::InProcessServer server;
    connect(server);
    const int steps = m_undo->count();
    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton);
    QCOMPARE(view()->interactionState(), View::ColourRangeArmed);
    // Watches the editor that armed the view. The view has to leave the armed state along with it,
    // since this editor is the one that asked for the range.
    QPointer<ColorThresholdConfigBox> armed = colour();

    m_page->invertBox()->setChecked(true); // a camera change rebuilds the editor
    QCOMPARE(m_undo->count(), steps + 1);
    QTRY_VERIFY(!armed);
    QCOMPARE(view()->interactionState(), View::Idle);
    QVERIFY(colour() != nullptr);
    QVERIFY(!colour()->chooseButton()->isChecked());

    drag(QPoint(110, 110), QPoint(290, 290)); // the view is no longer selecting
    QCOMPARE(m_undo->count(), steps + 1);
    QCOMPARE(m_client->cameraConfig().LowerValH, 10);
}

void ColourEditorTest::escapeCancelsTheSelection()
{
    dolvane::test::InProcessServer server;
    connect(server);
    const int steps = m_undo->count();
    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton);
    QCOMPARE(view()->interactionState(), View::ColourRangeArmed);
    // The key goes to the editor, not to the view, and still has to disarm the view.
    QTest::keyClick(colour(), Qt::Key_Escape);
    QCOMPARE(view()->interactionState(), View::Idle);
    QVERIFY(!colour()->chooseButton()->isChecked());
    QCOMPARE(m_undo->count(), steps);

    // Unchecking the button disarms the view too.
    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton);
    QCOMPARE(view()->interactionState(), View::ColourRangeArmed);
    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton);
    QCOMPARE(view()->interactionState(), View::Idle);
    QCOMPARE(m_undo->count(), steps);

    // Without a connection there is no live image to choose from.
    m_client->disconnect();
    QTRY_VERIFY(!colour()->chooseButton()->isEnabled());
}

void ColourEditorTest::otherTaskAsksBeforeArming()
{
    dolvane::test::InProcessServer server;
    connect(server);
    m_root->switchTask(QStringLiteral("Database"));
    quorva::test::ScopedPrompter prompter;
    // Cancel answers the first question and Yes the second.
    prompter->answers = {QMessageBox::Cancel, QMessageBox::Yes};

    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton);
    QCOMPARE(prompter->lines(),
             QStringList{"question: Change task?: The threshold color ranges can only be "
                         "selected in Camera Task view. Would you like to switch to Camera Task "
                         "view?"});
    // After Cancel the button stays pressed while the view stays idle, so two more clicks are
    // needed to be asked again: one releases the button, the next presses it.
    QVERIFY(colour()->chooseButton()->isChecked());
    QCOMPARE(view()->interactionState(), View::Idle);
    QCOMPARE(m_root->currentTask()->name(), QStringLiteral("Database"));

    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton); // unchecks: nothing to ask
    QTest::mouseClick(colour()->chooseButton(), Qt::LeftButton);
    // The releasing click asked nothing, so the total is two. Yes brings the camera task to the
    // front and arms its view in the same click.
    QCOMPARE(prompter->prompts.size(), 2);
    QCOMPARE(m_root->currentTask()->name(), QStringLiteral("Camera"));
    QCOMPARE(view()->interactionState(), View::ColourRangeArmed);
}

DOLVANE_TEST_MAIN(ColourEditorTest)

#include "ColourEditorTest.moc"
