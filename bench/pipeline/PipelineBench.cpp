// Whole recognition pipeline per frame (binarize, analyze, match against 32 templates, divide)
// on synthetic 640 x 480 images with 25 objects, beside an OpenCV baseline doing the equivalent
// work on the same images, both on one thread:
//   threshold, findContours, approxPolyDP with our thinning tolerance, the same length filter,
//   at most 25 objects, moments and an orientation per object and per hole, and the Hu-moment
//   distance (CONTOURS_MATCH_I1) to 32 templates whose Hu moments were computed once when they
//   were learned, as our templates' descriptors are.
// The binarize is also timed against cv::threshold on the same image. The last line printed is
// the ratio of the median frame times.

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/database/TemplateLearning.h"
#include "tests/support/BenchScenes.h"
#include "vision/analysis/Analyzer.h"
#include "vision/analysis/Frame.h"
#include "vision/breakup/PolygonDivider.h"
#include "vision/camera/CameraConfig.h"
#include "vision/camera/ImageEvent.h"
#include "vision/camera/unreal/StillImgCam.h"
#include "vision/database/Database.h"
#include "vision/logging/Logging.h"

#ifdef QUORVA_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/opencv/OpenCvAnalysis.h"
#endif

namespace {

using namespace quorva;

struct Workload {
    std::vector<image::Image> greys;
    std::vector<database::Template> templates;
    std::vector<image::Image> learnImages;
};

// The pipeline as the camera server wires it, fed from grey images.
class Pipeline : public util::Listener<breakup::FrameProcessedEvent> {
public:
    explicit Pipeline(bool divider)
    {
        analyzer.addListener(&database);
        database.addListener(&this->divider);
        database.addListener(&analyzer);
        this->divider.addListener(&analyzer);
        this->divider.addListener(this);
        breakup::BreakupConfig config;
        config.Enabled = divider;
        this->divider.setConfig(config);
    }
    ~Pipeline() override
    {
        divider.removeListener(this);
        divider.removeListener(&analyzer);
        database.removeListener(&analyzer);
        database.removeListener(&divider);
        analyzer.removeListener(&database);
    }

    void onEvent(const breakup::FrameProcessedEvent& event) override
    {
        objects = event.frame->ObjectCount;
        matched = 0;
        for (int i = 0; i < event.matchings->count; ++i) {
            matched += event.matchings->Matching[static_cast<std::size_t>(i)].TemplateID >= 0;
        }
    }

    // One frame: binarize as the camera does, then analyze, match and divide.
    void process(const image::Image& grey)
    {
        camera::unreal::StillImgCam::binarize(grey, binarized, cameraConfig);
        const std::uint8_t counter = 255;
        camera::ImageEvent event;
        event.originalImage = &grey;
        event.binarizedImage = &binarized;
        event.overrideCounter = &counter;
        analyzer.onImageEvent(event);
    }

    // The objects of an image, for learning.
    const analysis::Frame& analyse(const image::Image& grey)
    {
        process(grey);
        return analyzer.frame();
    }

    analysis::Analyzer analyzer;
    database::Database database;
    breakup::PolygonDivider divider;
    camera::CameraConfig cameraConfig;
    image::Image binarized;
    int objects = 0;
    int matched = 0;
};

const Workload& workload()
{
    static const Workload w = [] {
        Workload result;
        for (int i = 0; i < test::BenchFrameCount; ++i) {
            result.greys.push_back(test::benchFrameScene(i).grey());
        }
        Pipeline learner(false);
        for (int half = 0; half < 2; ++half) {
            result.learnImages.push_back(test::benchLearnScene(half).grey());
            const analysis::Frame& frame = learner.analyse(result.learnImages.back());
            for (int i = 0; i < frame.ObjectCount; ++i) {
                database::Template t;
                database::learnTemplate(t, static_cast<std::int32_t>(result.templates.size()),
                                        frame.Objects[static_cast<std::size_t>(i)]);
                result.templates.push_back(std::move(t));
            }
        }
        result.templates.resize(
            std::min<std::size_t>(result.templates.size(), test::BenchTemplateCount));
        return result;
    }();
    return w;
}

std::unique_ptr<Pipeline> makePipeline(bool divider)
{
    auto pipeline = std::make_unique<Pipeline>(divider);
    pipeline->database.setTemplates(workload().templates);
    return pipeline;
}

void BM_Pipeline(benchmark::State& state)
{
    const Workload& w = workload();
    auto pipeline = makePipeline(state.range(0) != 0);
    std::size_t i = 0;
    for (auto _ : state) {
        pipeline->process(w.greys[i++ % w.greys.size()]);
    }
    state.counters["objects"] = pipeline->objects;
    state.counters["matched"] = pipeline->matched;
    state.counters["templates"] = static_cast<double>(pipeline->database.templateCount());
}
BENCHMARK(BM_Pipeline)->ArgName("divider")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Binarize(benchmark::State& state)
{
    const image::Image& grey = workload().greys.front();
    image::Image binarized;
    const camera::CameraConfig config;
    for (auto _ : state) {
        camera::unreal::StillImgCam::binarize(grey, binarized, config);
        benchmark::DoNotOptimize(binarized.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Binarize)->Unit(benchmark::kMicrosecond);

#ifdef QUORVA_HAVE_OPENCV

// Hu distances below this count as a match. Hu moments cannot tell the frame's three discs from
// the rounded parts, so every object passes; the count is printed, not compared.
constexpr double MatchDistance = 0.05;

// The Hu moments of a shape as CONTOURS_MATCH_I1 uses them: 1 / (sign(h) log10 |h|) per moment,
// or none where |h| is at most 1e-5; kept once per template.
struct HuSignature {
    double m[7] = {};
    bool used[7] = {};
    bool any = false;

    static HuSignature of(const cv::Moments& moments)
    {
        double hu[7];
        cv::HuMoments(moments, hu);
        HuSignature s;
        for (int i = 0; i < 7; ++i) {
            const double a = std::fabs(hu[i]);
            s.any = s.any || a > 0;
            const int sign = hu[i] > 0 ? 1 : (hu[i] < 0 ? -1 : 0);
            s.used[i] = a > 1.e-5;
            s.m[i] = s.used[i] ? 1. / (sign * std::log10(a)) : 0.0;
        }
        return s;
    }

    // The value cv::matchShapes(a, b, CONTOURS_MATCH_I1, 0) gives.
    double distance(const HuSignature& other) const
    {
        if (any != other.any) {
            return DBL_MAX;
        }
        double result = 0;
        for (int i = 0; i < 7; ++i) {
            if (used[i] && other.used[i]) {
                result += std::fabs(-m[i] + other.m[i]);
            }
        }
        return result;
    }
};

// The same chain of work in OpenCV, on the same grey images.
class OpenCvBaseline {
public:
    OpenCvBaseline()
    {
        for (const image::Image& grey : workload().learnImages) {
            outlines(grey);
            for (std::size_t i = 0; i < objectCount(); ++i) {
                if (m_templates.size() < static_cast<std::size_t>(test::BenchTemplateCount)) {
                    m_templates.push_back(HuSignature::of(m_analysis.objects()[i].moments));
                    m_templateContours.push_back(m_analysis.outline(i));
                }
            }
        }
    }

    // One frame: threshold, trace, approximate, measure and match every object.
    int process(const image::Image& grey)
    {
        outlines(grey);
        int matched = 0;
        for (const bench::OpenCvObject& object : m_analysis.objects()) {
            const HuSignature signature = HuSignature::of(object.moments);
            double best = DBL_MAX;
            for (const HuSignature& t : m_templates) {
                best = std::min(best, signature.distance(t));
            }
            matched += best < MatchDistance;
        }
        return matched;
    }

    // Aborts unless the stored-moment distances equal cv::matchShapes on the frame's objects.
    void checkAgainstMatchShapes(const image::Image& grey)
    {
        outlines(grey);
        for (std::size_t i = 0; i < objectCount(); ++i) {
            const HuSignature signature = HuSignature::of(m_analysis.objects()[i].moments);
            for (std::size_t t = 0; t < m_templates.size(); ++t) {
                const double ours = signature.distance(m_templates[t]);
                const double theirs = cv::matchShapes(m_analysis.outline(i), m_templateContours[t],
                                                      cv::CONTOURS_MATCH_I1, 0.0);
                if (ours != theirs) {
                    std::fprintf(stderr, "stored Hu moments give %.17g, matchShapes %.17g\n", ours,
                                 theirs);
                    std::abort();
                }
            }
        }
    }

    std::size_t templateCount() const { return m_templates.size(); }
    std::size_t objectCount() const { return m_analysis.objects().size(); }

    void threshold(const image::Image& grey)
    {
        const cv::Mat image(grey.height(), grey.width(), CV_8UC1,
                            const_cast<std::uint8_t*>(grey.data()));
        cv::threshold(image, m_binarized, 127, 255, cv::THRESH_BINARY);
    }

private:
    void outlines(const image::Image& grey)
    {
        threshold(grey);
        m_analysis.analyse(m_binarized);
    }

    cv::Mat m_binarized;
    bench::OpenCvAnalysis m_analysis;
    std::vector<HuSignature> m_templates;
    std::vector<std::vector<cv::Point>> m_templateContours; // only for the check
};

void BM_OpenCvBaseline(benchmark::State& state)
{
    const Workload& w = workload();
    OpenCvBaseline baseline;
    std::size_t i = 0;
    int matched = 0;
    for (auto _ : state) {
        matched = baseline.process(w.greys[i++ % w.greys.size()]);
    }
    state.counters["objects"] = static_cast<double>(baseline.objectCount());
    state.counters["withinHu"] = matched;
    state.counters["templates"] = static_cast<double>(baseline.templateCount());
}
BENCHMARK(BM_OpenCvBaseline)->Unit(benchmark::kMicrosecond);

void BM_CvThreshold(benchmark::State& state)
{
    const image::Image& grey = workload().greys.front();
    OpenCvBaseline baseline;
    for (auto _ : state) {
        baseline.threshold(grey);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CvThreshold)->Unit(benchmark::kMicrosecond);

template <typename F> double microseconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median times of both on the same images, interleaved, one thread: the binarize against
// cv::threshold, then whole frames.
void printRatios()
{
    const Workload& w = workload();
    auto pipeline = makePipeline(false);
    OpenCvBaseline baseline;
    baseline.checkAgainstMatchShapes(w.greys.front());

    std::vector<double> binarize;
    std::vector<double> threshold;
    const camera::CameraConfig config;
    image::Image binarized;
    for (int r = 0; r < 200; ++r) {
        const image::Image& grey = w.greys[static_cast<std::size_t>(r) % w.greys.size()];
        binarize.push_back(
            microseconds([&] { camera::unreal::StillImgCam::binarize(grey, binarized, config); }));
        threshold.push_back(microseconds([&] { baseline.threshold(grey); }));
    }
    const double b = median(binarize);
    const double t = median(threshold);
    std::printf("median binarize: ours %.1f us, cv::threshold %.1f us\n", b, t);
    std::printf("ratio binarize ours/opencv = %.2f\n", b / t);

    std::vector<double> ours;
    std::vector<double> theirs;
    int oursMatched = 0;
    int theirsMatched = 0;
    constexpr int Rounds = 25;
    for (int r = 0; r < Rounds; ++r) {
        for (const image::Image& grey : w.greys) {
            ours.push_back(microseconds([&] { pipeline->process(grey); }));
            theirs.push_back(microseconds([&] { theirsMatched = baseline.process(grey); }));
            oursMatched = pipeline->matched;
        }
    }
    const double o = median(ours);
    const double c = median(theirs);
    std::printf("last frame: ours matched %d, opencv within Hu distance %d, of %zu objects\n",
                oursMatched, theirsMatched, baseline.objectCount());
    std::printf("median frame: ours %.1f us (divider off), opencv %.1f us\n", o, c);
    std::printf("ratio pipeline ours/opencv = %.2f\n", o / c);
}

#endif

} // namespace

int main(int argc, char** argv)
{
    quorva::logging::Logging::singleton().setLogToConsole(false);
#ifdef QUORVA_HAVE_OPENCV
    cv::setNumThreads(1);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef QUORVA_HAVE_OPENCV
    std::fflush(stdout);
    printRatios();
#else
    std::printf("OpenCV not found: no baseline comparison\n");
#endif
    return 0;
}
