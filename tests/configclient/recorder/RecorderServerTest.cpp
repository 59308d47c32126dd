// The recorder against the real camera server in this process: a part is moved between known
// places through the test-tool channel while the configuration client records automatically,
// then a record is replayed from the record window while live frames go on arriving, and the
// overlay's return button brings the live frames back.
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/recorder/FrameRecorder.h"

#include <QMainWindow>
#include <QTest>
#include <QUndoStack>
#include <chrono>
#include <memory>
#include <thread>

#include "client/ClientException.h"
#include "configclient/DolvaneConfig.h"
#include "configclient/recorder/ROWCloseButton.h"
#include "configclient/recorder/RecordOverlayWidget.h"
#include "configclient/tasks/camera/View.h"
#include "configclient/tasks/recognition/Task.h"
#include "configclient/tasks/recognition/View.h"
#include "configclient/windows/record/RecordItem.h"
#include "configclient/windows/record/RecordTreeWidget.h"
#include "configclient/windows/record/View.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/InProcessServer.h"
#include "vision/util/FixedPoint.h"

using dolvane::DolvaneConfig;
using dolvane::recorder::FrameRecorder;
using dolvane::recorder::FrameRecordPtr;
using quorva::com::client::Client;
using CameraView = dolvane::tasks::camera::View;
using RecognitionTask = dolvane::tasks::recognition::Task;
using quorva::image::Image;

namespace {

constexpr int Side = 60;

struct Place {
    int x0;
    int y0;
};

// A 640 x 480 grey picture with one white square whose top left corner is at the place.
std::shared_ptr<const Image> partAt(Place place)
{
    auto image = std::make_shared<Image>(640, 480, 1);
    image->fill(0);
    for (int y = place.y0; y < place.y0 + Side; ++y) {
        for (int x = place.x0; x < place.x0 + Side; ++x) {
            image->data()[y * 640 + x] = 255;
        }
    }
    return image;
}

// Whether the frame shows exactly one object whose centre lies within a few pixels of the
// square's (Q14, 1.0 is half the image width).
bool showsPartAt(const quorva::analysis::Frame& frame, Place place)
{
    if (frame.ObjectCount != 1) {
        return false;
    }
    const auto position = frame.Objects[0].Polygon.Position;
    const double x = (place.x0 + Side / 2.0 - 320.0) / 320.0 * 16384.0;
    const double y = (place.y0 + Side / 2.0 - 240.0) / 320.0 * 16384.0;
    return std::abs(quorva::util::pointX(position) - x) < 300 &&
           std::abs(quorva::util::pointY(position) - y) < 300;
}

} // namespace

class RecorderServerTest : public QObject {
    Q_OBJECT

private slots:
    void recordsOnePerPlaceAndReplaysWhileLiveFramesArrive()
    {
        DolvaneConfig& config = DolvaneConfig::singleton();
        config.autoRecording = true;
        config.maxFrameRecords = 3;
        dolvane::test::InProcessServer server;
        Client client;
        FrameRecorder recorder(client, config);
        QMainWindow host;
        host.setCentralWidget(new QWidget);
        host.resize(640, 480);
        host.show();
        recorder.setOverlayHost(&host);
        dolvane::windows::record::View view(recorder, client, config);

        Client tool(Client::Mode::TestTool);
        bool toolConnected = false;
        for (int attempt = 0; attempt < 100 && !toolConnected; ++attempt) {
            try {
                tool.connect("127.0.0.1", server.tirselPort());
                toolConnected = true;
            } catch (const quorva::com::client::ClientException&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        QVERIFY(toolConnected);

        const Place a{100, 120}, b{300, 120}, c{100, 300}, d{420, 300}, e{250, 200};
        tool.setCameraSource(partAt(a));
        server.connect(client);
        QVERIFY(recorder.isRecording());

        // A, B, C and A again: each place gives one record however often it is streamed, and
        // the oldest goes beyond the maximum of three.
        for (const Place place : {a, b, c, a}) {
            tool.setCameraSource(partAt(place));
            QTRY_VERIFY_WITH_TIMEOUT(!recorder.records().empty() &&
                                         showsPartAt(recorder.records().back()->frame(), place),
                                     10000);
            QVERIFY(tool.requestImageOverridden());
        }
        QTest::qWait(300);
        const std::vector<FrameRecordPtr> records = recorder.records();
        QCOMPARE(records.size(), std::size_t{3});
        QVERIFY(showsPartAt(records[0]->frame(), b));
        QVERIFY(showsPartAt(records[1]->frame(), c));
        QVERIFY(showsPartAt(records[2]->frame(), a));

        // Recording began before any frame arrived, so stopping asks for no parts again; the
        // views then ask for theirs, as a shown view does.
        recorder.stop();
        QCOMPARE(recorder.savedStreamingMask(), 0);
        recorder.requestStreaming(15);
        QTRY_COMPARE(view.recordList()->topLevelItemCount(), 3);
        tool.setCameraSource(partAt(d));
        QTRY_VERIFY_WITH_TIMEOUT(showsPartAt(client.frameData().frame, d), 10000);

        // Replaying the first entry shows B with the overlay, and live frames of E do not
        // replace it.
        auto* list = view.recordList();
        list->setCurrentItem(list->recordItem(0));
        QVERIFY(recorder.overlay() != nullptr);
        QVERIFY(showsPartAt(client.frameData().frame, b));
        tool.setCameraSource(partAt(e));
        QVERIFY(tool.requestImageOverridden());
        QTest::qWait(500);
        QVERIFY(showsPartAt(client.frameData().frame, b));
        QCOMPARE(recorder.recordCount(), 3);

        // Back to the live stream.
        QTest::mouseClick(recorder.overlay()->returnButton(), Qt::LeftButton);
        QCOMPARE(client.showingRecordedFrame.load(), 0);
        tool.setCameraSource(partAt(d));
        QTRY_VERIFY_WITH_TIMEOUT(showsPartAt(client.frameData().frame, d), 10000);
        QTRY_VERIFY(recorder.overlay() == nullptr);

        client.disconnect();
        tool.disconnect();
        QVERIFY(!recorder.isRecording());
        recorder.setOverlayHost(nullptr);
        config.autoRecording = false;
    }

    // While recording the server keeps streaming everything; the views' selections wait in
    // the recorder, and the last one reaches the server when recording stops.
    void viewsHandTheirSelectionToTheRecorderWhileRecording()
    {
        DolvaneConfig& config = DolvaneConfig::singleton();
        config.autoRecording = false;
        dolvane::test::InProcessServer server;
        Client client;
        FrameRecorder recorder(client, config);
        QUndoStack undo;
        dolvane::project::ConfigurationChanges changes(client, undo);
        CameraView camera(client, changes);
        RecognitionTask recognition(client, changes);
        const auto sink = [&recorder](std::int32_t mask) {
            return recorder.keepWhileRecording(mask);
        };
        camera.setRecordingMaskSink(sink);
        recognition.recognitionView()->setRecordingMaskSink(sink);
        server.connect(client);

        camera.setDisplayMode(CameraView::BinarizedImage);
        QTRY_COMPARE(server.server().streamingFlags(), 2);
        recorder.start();
        QTRY_COMPARE(server.server().streamingFlags(), 15);

        camera.setDisplayMode(CameraView::BothImages);
        QCOMPARE(recorder.savedStreamingMask(), 3);
        recognition.recognitionView()->sendStreamingConfig();
        QCOMPARE(recorder.savedStreamingMask(), 12);
        // Nothing of it went out.
        QTest::qWait(200);
        QCOMPARE(server.server().streamingFlags(), 15);

        recorder.stop();
        QTRY_COMPARE(server.server().streamingFlags(), 12);
        // Not recording: the view's own selection goes out again.
        camera.setDisplayMode(CameraView::OriginalImage);
        QTRY_COMPARE(server.server().streamingFlags(), 1);
        client.disconnect();
    }
};

DOLVANE_TEST_MAIN(RecorderServerTest)
#include "RecorderServerTest.moc"
