// Time per frame of the analyzer (trace, polygons, measures, descriptors, IDs) on synthetic
// 640 x 480 binarized frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/support/BenchScenes.h"
#include "vision/analysis/Analyzer.h"
#include "vision/logging/Logging.h"

namespace {

using namespace quorva;

void analyseFrame(benchmark::State& state, const image::Image& source)
{
    auto analyzer = std::make_unique<analysis::Analyzer>();
    // The extractor clears the region's border ring in the image, which changes nothing after
    // the first frame, so one copy serves every iteration.
    image::Image binarized = source;
    std::uint8_t counter = 255;
    camera::ImageEvent event;
    event.binarizedImage = &binarized;
    event.overrideCounter = &counter;
    for (auto _ : state) {
        analyzer->onImageEvent(event);
        benchmark::DoNotOptimize(analyzer->frame().ObjectCount);
    }
    state.counters["objects"] = analyzer->frame().ObjectCount;
    state.counters["points"] = analyzer->frame().PointPoolUsed;
}

const std::vector<test::BenchImage>& images()
{
    static const std::vector<test::BenchImage> all = test::analyzerBenchImages();
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    logging::Logging::singleton().setLogToConsole(false);
    for (const auto& image : images()) {
        benchmark::RegisterBenchmark(
            ("BM_Analyzer/" + image.name).c_str(),
            [&image](benchmark::State& state) { analyseFrame(state, image.binarized); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
