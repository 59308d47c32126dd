// The recognition view against a scripted camera server that pushes the largest frame the
// client's readers accept (25 objects of 1024 outline points with 100 inner contours of 1024
// points each) twice a second: the view keeps showing the stream, and the GUI thread is never
// kept from its events for long (a timer's longest gap stays well below a third of a second).

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "vision/util/Listener.h"

#include "client/Client.h"
#include "configclient/tasks/recognition/Task.h"
#include "configclient/tasks/recognition/View.h"
#include "tests/client/protocol/FakeServer.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/configclient/recognition/RecognitionFrames.h"
#include "vision/concurrent/Lock.h"
#include "vision/io/com/Message.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/StreamingFlagsBody.h"
#include "vision/util/Listener.h"

namespace {

namespace ser = quorva::io::serialization;
using dolvane::test::LargestFrameLayout;

// The Stream message of the frame with its matchings, ready to be pushed again and again.
std::vector<std::uint8_t> streamMessage(const quorva::analysis::Frame& frame,
                                        const quorva::database::Matchings& matchings)
{
    ser::MemorySink sink;
    ser::BinaryWriter writer(sink);
    writer.writeInt32(quorva::io::com::Message::identifierOf("Stream"));
    ser::writeStreamingFlags(writer, 12);
    ser::writeFrame(writer, frame);
    ser::writeMatchings(writer, matchings);
    return sink.take();
}

// Counts the client's new-data notices (on its receive thread).
class FrameCounter : public quorva::util::Listener<quorva::com::client::UpdateEvent> {
public:
    void onEvent(const quorva::com::client::UpdateEvent& event) override
    {
        if (event.kind == quorva::com::client::UpdateEvent::NewData) {
            ++frames;
        }
    }
    std::atomic<int> frames{0};
};

} // namespace

class LargestFrameTest : public QObject {
    Q_OBJECT

private slots:
    void largestFramesTwiceASecondKeepTheWindowResponsive_data();
    void largestFramesTwiceASecondKeepTheWindowResponsive();
};

void LargestFrameTest::largestFramesTwiceASecondKeepTheWindowResponsive_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("points crowded into a few pixels") << int(LargestFrameLayout::Compact);
    QTest::newRow("points a pixel apart over the image") << int(LargestFrameLayout::Spread);
}

void LargestFrameTest::largestFramesTwiceASecondKeepTheWindowResponsive()
{
    QFETCH(int, layout);
    quorva::test::FakeServer server;
    quorva::com::client::Client client;
    client.connect("127.0.0.1", server.port());
    QUndoStack undo;
    dolvane::tasks::recognition::Task task(client, undo);
    task.settings = dolvane::tasks::recognition::ViewSettings{};
    auto* view = task.recognitionView();
    view->resize(640, 480);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));

    const auto frame = dolvane::test::largestFrame(static_cast<LargestFrameLayout>(layout));
    const std::vector<std::uint8_t> message =
        streamMessage(*frame, dolvane::test::largestFrameMatchings());

    FrameCounter counter;
    client.addListener(&counter);
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < 12 && !stop.load(); ++k) {
            std::this_thread::sleep_until(start + k * std::chrono::milliseconds(500));
            server.pushRaw(message);
        }
    });

    // Ticks every 20 ms on the GUI thread; the longest time between two is the longest the
    // event loop was held up.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    const auto objects = [&client] {
        quorva::concurrent::Lock lock(client.dataLock);
        return client.frame.ObjectCount;
    };
    QTRY_COMPARE_WITH_TIMEOUT(objects(), std::int16_t{25}, 20000);
    const int before = counter.frames.load();
    clock.start();
    probe.start();
    QTest::qWait(4000);
    probe.stop();
    // A paint that held the loop until the end counts too.
    longest = std::max(longest, clock.elapsed() - last);
    const int arrived = counter.frames.load() - before;
    stop.store(true);
    pusher.join();
    client.removeListenerAndWait(&counter);

    qInfo("frames arrived in 4 s: %d, longest event-loop gap: %lld ms", arrived, longest);
    QVERIFY2(arrived >= 4, "the stream did not go on while the view painted");
    QVERIFY2(longest < 300, qPrintable(QStringLiteral("longest gap %1 ms").arg(longest)));
    // The view painted the stream: its picture shows the objects' fill.
    const QImage picture = view->grab().toImage();
    QVERIFY(picture.pixel(64, 48) != picture.pixel(630, 470));
}

DOLVANE_TEST_MAIN(LargestFrameTest)

#include "LargestFrameTest.moc"
