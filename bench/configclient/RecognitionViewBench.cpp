// Painting the recognition view offscreen as it paints the live stream: connected to a scripted
// camera server that streams the recognition benchmark's frame (25 parts with holes, most of
// them matched, drawn with the default view settings), and the largest frames the client's
// readers accept (25 objects of 1024 outline points with 100 inner contours of 1024 points
// each), their points crowded into a few pixels or spread over the image. Each benchmark
// reports the CPU of one paint on the painting thread and in the whole process.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QThread>
#include <QUndoStack>
#include <chrono>
#include <memory>

#include "bench/configclient/PaintReport.h"
#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/recognition/Task.h"
#include "configclient/tasks/recognition/View.h"
#include "tests/client/protocol/FakeServer.h"
#include "tests/configclient/recognition/RecognitionFrames.h"
#include "vision/concurrent/Lock.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/StreamingFlagsBody.h"

namespace {

namespace ser = quorva::io::serialization;
using dolvane::test::LargestFrameLayout;

// The view of a connected client, shown at 640 x 480 with the default view settings.
struct LiveView {
    LiveView()
    {
        client.connect("127.0.0.1", server.port());
        task = std::make_unique<dolvane::tasks::recognition::Task>(client, changes);
        task->settings = dolvane::tasks::recognition::ViewSettings{};
        view = task->recognitionView();
        view->resize(640, 480);
        view->show();
        QCoreApplication::processEvents();
    }

    // Streams the frame and waits until the client holds it.
    void stream(const quorva::analysis::Frame& frame, const quorva::database::Matchings& matchings)
    {
        server.push("Stream", [&](ser::BinaryWriter& w) {
            ser::writeStreamingFlags(w, 12);
            ser::writeFrame(w, frame);
            ser::writeMatchings(w, matchings);
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            quorva::concurrent::Lock lock(client.dataLock);
            if (client.frame.ObjectCount == frame.ObjectCount &&
                client.matchings.count == matchings.count &&
                client.frame.ElapsedTime1stRun == frame.ElapsedTime1stRun) {
                return;
            }
            QThread::msleep(5);
        }
    }

    quorva::test::FakeServer server;
    quorva::com::client::Client client;
    QUndoStack undo;
    dolvane::project::ConfigurationChanges changes{client, undo};
    std::unique_ptr<dolvane::tasks::recognition::Task> task;
    dolvane::tasks::recognition::View* view = nullptr;
};

// Owned by main(), so that the view goes before the application object does.
LiveView* g_live = nullptr;

LiveView& liveView()
{
    return *g_live;
}

void paintLoop(benchmark::State& state, const QString& name,
               const dolvane::tasks::recognition::ViewSettings& settings = {})
{
    LiveView& live = liveView();
    live.task->settings = settings;
    dolvane::bench::paintLoop(state, *live.view, name);
}

const dolvane::test::RecognitionFrame& benchScene()
{
    static const dolvane::test::RecognitionFrame scene = dolvane::test::benchRecognitionFrame();
    return scene;
}

void BM_PaintRecognitionView(benchmark::State& state)
{
    const dolvane::test::RecognitionFrame& scene = benchScene();
    liveView().stream(*scene.frame, scene.matchings);
    paintLoop(state, "recognition");
    state.counters["objects"] = scene.frame->ObjectCount;
}
BENCHMARK(BM_PaintRecognitionView)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything the view settings can show: also the contour points, boxes, Fourier outlines, cuts
// and the world grid.
void BM_PaintRecognitionViewAllLayers(benchmark::State& state)
{
    liveView().stream(*benchScene().frame, benchScene().matchings);
    dolvane::tasks::recognition::ViewSettings all;
    all.showPolygonPoints = all.showBoundingBoxes = all.showFourierDescriptors = true;
    all.showGrid = all.showCuts = true;
    paintLoop(state, "recognition_all_layers", all);
}
BENCHMARK(BM_PaintRecognitionViewAllLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintLargestFrame(benchmark::State& state)
{
    const auto layout = static_cast<LargestFrameLayout>(state.range(0));
    const auto frame = dolvane::test::largestFrame(layout);
    liveView().stream(*frame, dolvane::test::largestFrameMatchings());
    paintLoop(state, QString("largest_frame_spread%1").arg(state.range(0)));
}
BENCHMARK(BM_PaintLargestFrame)
    ->ArgName("spread")
    ->Arg(static_cast<int>(LargestFrameLayout::Compact))
    ->Arg(static_cast<int>(LargestFrameLayout::Spread))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    LiveView live;
    g_live = &live;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
