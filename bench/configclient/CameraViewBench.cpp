// Painting the camera view offscreen: a 640 x 480 frame with 25 objects and a region of
// interest, shown as the original image, the binarized image and the tinted composition (with the
// CPU of one paint on the painting thread and in the whole process); and the tint itself, row by
// row against the pixel-by-pixel recolouring through QImage::pixel and setPixel.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QUndoStack>
#include <memory>

#include "bench/configclient/PaintReport.h"
#include "client/Client.h"
#include "client/gui/ImageConversion.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/camera/View.h"
#include "configclient/tasks/painting/ImagePainting.h"
#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/image/Image.h"

namespace {

using quorva::image::Image;

// 25 parts in a 5 x 5 grid: grey 200 on 30, and their binarized form.
void scene(Image& original, Image& binarized)
{
    original = Image(640, 480);
    binarized = Image(640, 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int cx = x % 128;
            const int cy = y % 96;
            const bool part = cx > 24 && cx < 104 && cy > 18 && cy < 78;
            original.data()[y * 640 + x] = part ? 200 : 30;
            binarized.data()[y * 640 + x] = part ? 255 : 0;
        }
    }
}

struct Fixture {
    Fixture()
    {
        scene(original, binarized);
        view = std::make_unique<dolvane::tasks::camera::View>(client, changes);
        view->resize(640, 480);
        view->show();
        // A shown record paints without a server, like a live frame.
        client.showRecordedFrame(original, binarized, quorva::analysis::Frame(),
                                 quorva::database::Matchings());
        // A region of interest, drawn with its label and the hatching outside it.
        quorva::analysis::AnalyzerConfig config = client.analyzerConfig();
        config.ROI.X = 100;
        config.ROI.Y = 80;
        config.ROI.Width = 440;
        config.ROI.Height = 320;
        client.setAnalyzerConfig(config);
        QCoreApplication::processEvents();
    }

    quorva::com::client::Client client;
    QUndoStack undo;
    dolvane::project::ConfigurationChanges changes{client, undo};
    Image original;
    Image binarized;
    std::unique_ptr<dolvane::tasks::camera::View> view;
};

// Owned by main(), so that the view goes before the application object does.
Fixture* g_fixture = nullptr;

Fixture& fixture()
{
    return *g_fixture;
}

void BM_PaintCameraView(benchmark::State& state)
{
    Fixture& f = fixture();
    f.view->setDisplayMode(static_cast<int>(state.range(0)));
    dolvane::bench::paintLoop(state, *f.view, QString("camera_mode%1").arg(state.range(0)));
}
BENCHMARK(BM_PaintCameraView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThresholdOverlayRows(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QImage overlay = dolvane::tasks::painting::thresholdOverlay(f.binarized);
        benchmark::DoNotOptimize(overlay.constBits());
    }
}
BENCHMARK(BM_ThresholdOverlayRows)->Unit(benchmark::kMillisecond);

void BM_ThresholdOverlayPixelByPixel(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QImage overlay = quorva::gui::toQImage(f.binarized).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < overlay.height(); ++y) {
            for (int x = 0; x < overlay.width(); ++x) {
                overlay.setPixel(x, y,
                                 overlay.pixel(x, y) == 0xFF000000u
                                     ? 0u
                                     : dolvane::tasks::painting::ThresholdTint);
            }
        }
        benchmark::DoNotOptimize(overlay.constBits());
    }
}
BENCHMARK(BM_ThresholdOverlayPixelByPixel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Fixture fixture;
    g_fixture = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
