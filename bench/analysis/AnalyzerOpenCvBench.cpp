// Our analyzer against OpenCV on the same frames in the same run, both on one thread. OpenCV
// traces (findContours, RETR_CCOMP, CHAIN_APPROX_SIMPLE), approximates with our thinning
// tolerance, applies our length limits, keeps at most 25 objects and measures moments and an
// orientation per object and per hole; ours traces, thins, measures every outline, computes its
// Fourier descriptor and assigns object IDs. A ratio is printed per frame kind; the last line is
// the ratio on the realistic frame of 25 parts, the stress frames (noisy, checkerboard) being
// printed apart so that they cannot dominate it.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/opencv/OpenCvAnalysis.h"
#include "tests/support/BenchScenes.h"
#include "vision/analysis/Analyzer.h"
#include "vision/logging/Logging.h"

namespace {

using namespace quorva;

const std::vector<test::BenchImage>& images()
{
    static const std::vector<test::BenchImage> all = test::analyzerBenchImages();
    return all;
}

class Ours {
public:
    explicit Ours(const image::Image& source) : m_binarized(source)
    {
        m_event.binarizedImage = &m_binarized;
        m_event.overrideCounter = &m_counter;
    }
    int run()
    {
        m_analyzer->onImageEvent(m_event);
        return m_analyzer->frame().ObjectCount;
    }

private:
    std::unique_ptr<analysis::Analyzer> m_analyzer = std::make_unique<analysis::Analyzer>();
    image::Image m_binarized;
    std::uint8_t m_counter = 255;
    camera::ImageEvent m_event;
};

class OpenCv {
public:
    explicit OpenCv(const image::Image& source) : m_image(source.height(), source.width(), CV_8UC1)
    {
        std::copy(source.data(), source.data() + source.sizeInBytes(), m_image.data);
    }
    int run()
    {
        m_analysis.analyse(m_image);
        return static_cast<int>(m_analysis.objects().size());
    }

private:
    cv::Mat m_image;
    bench::OpenCvAnalysis m_analysis;
};

template <typename Impl> void frameBenchmark(benchmark::State& state, const image::Image& source)
{
    Impl impl(source);
    for (auto _ : state) {
        benchmark::DoNotOptimize(impl.run());
    }
}

// Median microseconds per frame over repeated timed batches.
template <typename Impl> double medianMicros(const image::Image& source)
{
    Impl impl(source);
    for (int i = 0; i < 5; ++i) {
        benchmark::DoNotOptimize(impl.run());
    }
    std::vector<double> samples;
    for (int batch = 0; batch < 31; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) {
            benchmark::DoNotOptimize(impl.run());
        }
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count() / 10.0);
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    logging::Logging::singleton().setLogToConsole(false);
    cv::setNumThreads(1);
    for (const auto& image : images()) {
        benchmark::RegisterBenchmark(
            ("BM_Ours/" + image.name).c_str(),
            [&image](benchmark::State& state) { frameBenchmark<Ours>(state, image.binarized); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(
            ("BM_OpenCV/" + image.name).c_str(),
            [&image](benchmark::State& state) { frameBenchmark<OpenCv>(state, image.binarized); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The realistic frame comes last, so that its ratio is the last line.
    const std::string realistic = "objects";
    double ratio = 0.0;
    for (int last = 0; last < 2; ++last) {
        for (const auto& image : images()) {
            if ((image.name == realistic) != (last == 1)) {
                continue;
            }
            const double a = medianMicros<Ours>(image.binarized);
            const double b = medianMicros<OpenCv>(image.binarized);
            std::printf("median per frame %-12s ours %9.1f us  opencv %9.1f us  ratio %.2f\n",
                        image.name.c_str(), a, b, b > 0.0 ? a / b : 0.0);
            if (last == 1) {
                ratio = b > 0.0 ? a / b : 0.0;
            }
        }
    }
    std::printf("ratio analyzer ours/opencv = %.2f\n", ratio);
    return 0;
}
