// The settings window's camera page with the grey-level threshold editor: the still image
// camera's controls, every edit one undo step whose undo restores page and client, reloads that
// push nothing and rebuild the editor, and a low threshold raised above a part's grey level
// emptying the next frame of a camera server in this process.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QUndoStack>
#include <memory>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/project/commands/ModifyCameraConfigCmd.h"
#include "configclient/windows/settings/camera/CameraConfigView.h"
#include "configclient/windows/settings/camera/ColoredBox.h"
#include "configclient/windows/settings/camera/GrayscaleThresholdConfigBox.h"
#include "tests/configclient/ClientReaders.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "tests/configclient/camera/SceneBody.h"
#include "tests/server/ServerHarness.h"

using dolvane::test::objectCount;
using dolvane::windows::settings::camera::CameraConfigView;
using dolvane::windows::settings::camera::GrayscaleThresholdConfigBox;
using dolvane::windows::settings::camera::ModifyCameraConfigCmd;
using quorva::com::client::Client;

// Edits the camera page's controls and checks that an edit makes one named undo step, leaves the
// expected record in the client and can be undone. Edits write the record through commands; the
// change then comes back to the page through the event loop and replaces the threshold editor with
// a new widget. Editor widgets are therefore looked up afresh through grey() after waits, and a
// QPointer shows when an old one goes. Qt Test calls init() and cleanup() around each function and
// data row, so undo counts start at 0. The last test lets a server apply the low threshold to a
// picture.
class CameraPageTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stillImageCameraShowsTheDefaults();
    void edits_data();
    void edits();
    void everyRecordChangeRebuildsTheEditor();
    void recordWithoutModuleLeavesTheControls();
    void draggingTheLowSliderShowsAndReleasingPushes();
    void emptyTextNamesTheStep();
    void lowThresholdAboveThePartEmptiesTheFrame();

private:
    GrayscaleThresholdConfigBox* grey()
    {
        // Null when the page shows another kind of editor or none. The result must not be kept
        // while the event loop runs, as a record change deletes the widget.
        return qobject_cast<GrayscaleThresholdConfigBox*>(m_page->thresholdEditor());
    }

    std::unique_ptr<Client> m_client; // offline unless a test connects it
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    std::unique_ptr<CameraConfigView> m_page;
};

void CameraPageTest::init()
{
    m_client = std::make_unique<Client>();
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
    // The page gets no root task here; the grey-level editor works without a camera view.
    m_page = std::make_unique<CameraConfigView>(*m_client, *m_changes, nullptr);
}

void CameraPageTest::cleanup()
{
    m_page.reset();
    m_changes.reset();
    m_undo.reset();
    m_client.reset();
}

void CameraPageTest::stillImageCameraShowsTheDefaults()
{
    QCOMPARE(m_page->moduleSelector()->currentText(),
             QStringLiteral("Still Image Camera (640x480)"));
    QVERIFY(!m_page->triggerSelector()->isEnabled());
    QVERIFY(!m_page->shutterBox()->isEnabled());
    QVERIFY(!m_page->gainBox()->isEnabled());
    QCOMPARE(m_page->gainBox()->toolTip(),
             QStringLiteral("Sets the image sensor gain\non the smart camera."));
    QCOMPARE(m_page->triggerSelector()->currentText(), QStringLiteral("Internal"));
    QCOMPARE(m_page->shutterBox()->value(), 20000);
    QCOMPARE(m_page->shutterBox()->suffix(), QStringLiteral(" \u00b5s"));
    QCOMPARE(m_page->gainBox()->value(), 1); // the box's only value; the record keeps 3
    QCOMPARE(m_client->cameraConfig().Gain, 3);
    QVERIFY(!m_page->invertBox()->isChecked());
    // Checked first, as the lines below use the result without a test.
    QVERIFY(grey() != nullptr);
    QCOMPARE(grey()->lowSlider()->value(), 128);
    QCOMPARE(grey()->highSlider()->value(), 255);
    QCOMPARE(grey()->highLabel()->text(), QStringLiteral("255"));
    QCOMPARE(m_undo->count(), 0);
}

void CameraPageTest::edits_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("invert") << "invert" << 1 << "Toggle image inversion";
    QTest::newRow("trigger mode") << "trigger" << 1 << "Change trigger mode";
    QTest::newRow("shutter time") << "shutter" << 50000 << "Change shutter time";
    // 300 does not fit into the 8-bit gain field: 300 - 256 = 44 is what the record holds.
    QTest::newRow("gain, kept to 8 bits") << "gain" << 300 << "Change gain";
    QTest::newRow("low threshold") << "low" << 40 << "Change lower threshold value";
    QTest::newRow("high threshold") << "high" << 230 << "Change higher threshold value";
}

void CameraPageTest::edits()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    // The whole record is compared below, so an edit that also altered another field would fail.
    const auto before = m_client->cameraConfig();
    auto expected = before;
    if (control == "invert") {
        m_page->invertBox()->setChecked(true);
        expected.Invert = true;
    } else if (control == "trigger") {
        m_page->triggerSelector()->setCurrentIndex(value); // disabled for the user, not for code
        expected.TriggerMode = value;
    } else if (control == "shutter") {
        m_page->shutterBox()->setValue(value);
        expected.ShutterTime = value;
    } else if (control == "gain") {
        // The gain box of this camera holds only the value 1 and would clamp 300 to it without a
        // signal, so the handler is called directly.
        m_page->onGainChanged(value);
        expected.Gain = static_cast<std::uint8_t>(value);
    } else if (control == "low") {
        grey()->lowSlider()->setValue(value);
        expected.ThresholdLow = static_cast<std::uint8_t>(value);
    } else if (control == "high") {
        grey()->highSlider()->setValue(value);
        expected.ThresholdHigh = static_cast<std::uint8_t>(value);
    }
    QCOMPARE(m_undo->count(), 1);
    QTEST(m_undo->text(0), "text");
    QVERIFY(m_client->cameraConfig() == expected);

    QTest::qWait(20); // the page follows the notice without pushing
    QCOMPARE(m_undo->count(), 1);
    m_undo->undo();
    QVERIFY(m_client->cameraConfig() == before);
    // grey() is evaluated anew on each try because the undo replaces the editor. The gain is left
    // out, since its box shows 1 whatever the record holds.
    QTRY_VERIFY(grey() != nullptr && grey()->lowSlider()->value() == 128 &&
                grey()->highSlider()->value() == 255 && !m_page->invertBox()->isChecked() &&
                m_page->triggerSelector()->currentIndex() == 0 &&
                m_page->shutterBox()->value() == 20000);
    QCOMPARE(m_undo->count(), 1);
}

void CameraPageTest::everyRecordChangeRebuildsTheEditor()
{
    QPointer<QWidget> first = m_page->thresholdEditor();
    QVERIFY(first);
    grey()->lowSlider()->setValue(90); // an edit of the editor itself
    // A QPointer turns null when its widget is destroyed, so this shows a real replacement and not
    // an old editor given new values.
    QTRY_VERIFY(!first);
    QPointer<QWidget> second = m_page->thresholdEditor();
    QVERIFY(second);
    QCOMPARE(grey()->lowSlider()->value(), 90);
    m_undo->undo();
    QTRY_VERIFY(!second);
    QCOMPARE(grey()->lowSlider()->value(), 128);
    QCOMPARE(m_undo->count(), 1);
}

void CameraPageTest::recordWithoutModuleLeavesTheControls()
{
    QPointer<QWidget> editor = m_page->thresholdEditor();
    auto config = m_client->cameraConfig();
    config.implementation = nullptr;
    // The inverted flag is a marker: once its check box follows, the page has handled this record,
    // and an editor that is still alive was really left alone.
    config.Invert = true;
    m_client->setCameraConfig(config);
    QTRY_VERIFY(m_page->invertBox()->isChecked());
    QVERIFY(editor); // not rebuilt
    QCOMPARE(m_page->moduleSelector()->currentIndex(), 0);
    QCOMPARE(m_undo->count(), 0);
}

void CameraPageTest::draggingTheLowSliderShowsAndReleasingPushes()
{
    QSlider* slider = grey()->lowSlider();
    // Moving the position of a pressed slider acts as a drag: swatch, label and tooltip follow at
    // once, but the step waits for the release, so a drag costs one undo step however far it goes.
    slider->setSliderDown(true);
    slider->setSliderPosition(100);
    QCOMPARE(grey()->lowSwatch()->color(), QColor(100, 100, 100));
    QCOMPARE(grey()->lowLabel()->text(), QStringLiteral("100"));
    QCOMPARE(slider->toolTip(),
             QStringLiteral("Value: 100, Range: [0 - 255]\n8-Bit grayscale intensity."));
    QCOMPARE(m_undo->count(), 0);
    slider->setSliderDown(false);
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Change lower threshold value"));
    QCOMPARE(m_client->cameraConfig().ThresholdLow, 100);
    // Waiting lets the page rebuild the editor, so the raw slider pointer is not used from here
    // on.
    QTRY_COMPARE(grey()->highSlider()->toolTip(),
                 QStringLiteral("Value: 255, Range: [0-255]\n8-Bit grayscale intensity."));
}

void CameraPageTest::emptyTextNamesTheStep()
{
    const auto config = m_client->cameraConfig();
    // The command leaves the record as it is, so only the name it gives itself matters.
    m_undo->push(new ModifyCameraConfigCmd(*m_client, config, config, QString()));
    QCOMPARE(m_undo->text(0), QStringLiteral("Modify camera configuration"));
}

void CameraPageTest::lowThresholdAboveThePartEmptiesTheFrame()
{
    dolvane::test::InProcessServer server;
    quorva::test::ChannelClient tool(server.tirselPort());
    QVERIFY(tool.hello());
    // The part has grey level 200 and the low threshold starts at 128, so it counts as one object.
    QVERIFY(tool.send("SetCameraSource", quorva::test::sceneBody(250, 180, 350, 260, 200, 30)));
    server.connect(*m_client);
    QCOMPARE(m_client->state(), Client::Connected);
    m_client->setStreamingConfig(4);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);

    // Connecting can bring a new record and with it a new editor, so the editor is looked up after
    // the first frame.
    QTRY_VERIFY(grey() != nullptr);
    grey()->lowSlider()->setValue(220); // above the part's 200
    QCOMPARE(m_undo->count(), 1);
    // First the server must have the threshold, then a frame made with it must arrive; two waits
    // tell a setting that was not delivered from one that had no effect.
    QTRY_COMPARE_WITH_TIMEOUT(server.server().camera().getConfig().ThresholdLow, 220, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 0, 15000);

    m_undo->undo();
    QTRY_COMPARE_WITH_TIMEOUT(server.server().camera().getConfig().ThresholdLow, 128, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(objectCount(*m_client), 1, 15000);
    QTRY_COMPARE(grey()->lowSlider()->value(), 128);
    // The server ends with this function and the client only in cleanup(), so the connection is
    // closed first.
    m_client->disconnect();
}

DOLVANE_TEST_MAIN(CameraPageTest)

#include "CameraPageTest.moc"
