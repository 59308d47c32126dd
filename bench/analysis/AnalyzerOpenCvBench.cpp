// Our analyzer against OpenCV's contour tracing and polygon approximation on the same frames in
// the same run, one thread. OpenCV does findContours(RETR_CCOMP, CHAIN_APPROX_SIMPLE) and
// approxPolyDP with our thinning tolerance (about 1.77 px in a 640-wide image); ours also
// measures every outline, computes its Fourier descriptor and assigns object IDs. The last line
// is the ratio of the summed per-frame medians.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/analysis/BenchImages.h"
#include "vision/analysis/Analyzer.h"
#include "vision/logging/Logging.h"

namespace {

using namespace quorva;

// Largest distance of a dropped vertex: half the default maximum error, sqrt(8192 / 2^28) half
// image widths.
constexpr double ApproxEpsilonPixels = 1.7678;

const std::vector<bench::BenchImage>& images()
{
    static const std::vector<bench::BenchImage> all = bench::makeBenchImages();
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
        cv::findContours(m_image, m_contours, m_hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
        int vertices = 0;
        for (const auto& contour : m_contours) {
            cv::approxPolyDP(contour, m_polygon, ApproxEpsilonPixels, true);
            vertices += static_cast<int>(m_polygon.size());
        }
        return vertices;
    }

private:
    cv::Mat m_image;
    std::vector<std::vector<cv::Point>> m_contours;
    std::vector<cv::Vec4i> m_hierarchy;
    std::vector<cv::Point> m_polygon;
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

    double ours = 0.0;
    double theirs = 0.0;
    for (const auto& image : images()) {
        const double a = medianMicros<Ours>(image.binarized);
        const double b = medianMicros<OpenCv>(image.binarized);
        std::printf("median per frame %-12s ours %9.1f us  opencv %9.1f us\n", image.name.c_str(),
                    a, b);
        ours += a;
        theirs += b;
    }
    std::printf("ratio analyzer ours/opencv = %.2f\n", theirs > 0.0 ? ours / theirs : 0.0);
    return 0;
}
