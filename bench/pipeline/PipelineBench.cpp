// Whole recognition pipeline per frame (binarize, analyze, match against 32 templates, divide)
// on synthetic 640 x 480 images with 25 objects, beside an OpenCV baseline doing the equivalent
// work on the same images: threshold + findContours + approxPolyDP + moments + matchShapes
// against 32 template contours. The last line printed is the ratio of the median frame times.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/database/TemplateLearning.h"
#include "tests/support/Geometry.h"
#include "tests/support/Scene.h"
#include "tests/support/Shape.h"
#include "vision/analysis/Analyzer.h"
#include "vision/analysis/Frame.h"
#include "vision/breakup/PolygonDivider.h"
#include "vision/camera/CameraConfig.h"
#include "vision/camera/ImageEvent.h"
#include "vision/camera/unreal/StillImgCam.h"
#include "vision/database/Database.h"
#include "vision/logging/Logging.h"

#ifdef QUORVA_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace quorva;
using test::Scene;
using test::Shape;
using test::Vec2;

constexpr int TemplateCount = 32;
constexpr int ObjectsPerFrame = 25;
constexpr int ImageCount = 8;

// Template shape i: an irregular polygon of 5 to 8 corners with zero, one or two holes.
Shape templateShape(int i)
{
    std::mt19937 random(static_cast<std::uint32_t>(1000 + i));
    std::uniform_real_distribution<double> radius(24.0, 36.0);
    const int corners = 5 + i % 4;
    test::Ring ring;
    for (int k = 0; k < corners; ++k) {
        const double a = 2.0 * std::numbers::pi * k / corners;
        const double r = radius(random);
        ring.push_back(Vec2{r * std::cos(a), r * std::sin(a)});
    }
    Shape shape(ring);
    if (i % 3 != 2) {
        shape.addHole(Shape::rectangle(8, 6).placed(0.0, {-6, 2}));
    }
    if (i % 3 == 1) {
        shape.addHole(Shape::rectangle(6, 6).placed(0.0, {9, -5}));
    }
    return shape;
}

// Cell centre of slot k in a grid of columns x rows over the image.
Vec2 cell(int k, int columns, int rows)
{
    return Vec2{(k % columns + 0.5) * 640.0 / columns, (k / columns + 0.5) * 480.0 / rows};
}

struct Workload {
    std::vector<image::Image> greys;
    std::vector<database::Template> templates;
    std::vector<image::Image> learnImages;
};

// Scene of 25 objects: 22 template shapes turned by various angles and 3 discs that match
// nothing (the divider searches those).
Scene frameScene(int image)
{
    Scene scene;
    for (int k = 0; k < ObjectsPerFrame; ++k) {
        const Vec2 at = cell(k, 5, 5);
        if (k % 8 == 3) {
            scene.add(Shape::disc(22).placed(0.0, at));
        } else {
            const double turn = 0.37 * (k + 3 * image);
            scene.add(templateShape((k * 7 + image) % TemplateCount).placed(turn, at));
        }
    }
    return scene;
}

Scene learnScene(int half)
{
    Scene scene;
    for (int k = 0; k < TemplateCount / 2; ++k) {
        scene.add(templateShape(half * TemplateCount / 2 + k).placed(0.0, cell(k, 4, 4)));
    }
    return scene;
}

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
        for (int i = 0; i < ImageCount; ++i) {
            result.greys.push_back(frameScene(i).grey());
        }
        Pipeline learner(false);
        for (int half = 0; half < 2; ++half) {
            result.learnImages.push_back(learnScene(half).grey());
            const analysis::Frame& frame = learner.analyse(result.learnImages.back());
            for (int i = 0; i < frame.ObjectCount; ++i) {
                database::Template t;
                database::learnTemplate(t, static_cast<std::int32_t>(result.templates.size()),
                                        frame.Objects[static_cast<std::size_t>(i)]);
                result.templates.push_back(std::move(t));
            }
        }
        result.templates.resize(std::min<std::size_t>(result.templates.size(), TemplateCount));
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

#ifdef QUORVA_HAVE_OPENCV

// The same chain of work in OpenCV, on the same grey images.
class OpenCvBaseline {
public:
    OpenCvBaseline()
    {
        for (const image::Image& grey : workload().learnImages) {
            for (auto& contour : outlines(grey)) {
                if (m_templates.size() < static_cast<std::size_t>(TemplateCount)) {
                    m_templates.push_back(std::move(contour));
                }
            }
        }
    }

    // One frame: threshold, trace, approximate, measure and match every object.
    int process(const image::Image& grey)
    {
        int matched = 0;
        const auto objects = outlines(grey);
        for (const auto& outline : objects) {
            const cv::Moments m = cv::moments(outline);
            benchmark::DoNotOptimize(m);
            double best = 1e9;
            for (const auto& t : m_templates) {
                best = std::min(best, cv::matchShapes(outline, t, cv::CONTOURS_MATCH_I1, 0.0));
            }
            matched += best < 0.05;
        }
        return matched;
    }

    std::size_t templateCount() const { return m_templates.size(); }

private:
    // Outer outlines (at most 25) approximated as polygons; the holes are approximated too.
    std::vector<std::vector<cv::Point>> outlines(const image::Image& grey)
    {
        const cv::Mat image(grey.height(), grey.width(), CV_8UC1,
                            const_cast<std::uint8_t*>(grey.data()));
        cv::threshold(image, m_binarized, 127, 255, cv::THRESH_BINARY);
        m_contours.clear();
        m_hierarchy.clear();
        cv::findContours(m_binarized, m_contours, m_hierarchy, cv::RETR_CCOMP,
                         cv::CHAIN_APPROX_SIMPLE);
        std::vector<std::vector<cv::Point>> result;
        for (std::size_t i = 0; i < m_contours.size(); ++i) {
            std::vector<cv::Point> approx;
            cv::approxPolyDP(m_contours[i], approx, 1.8, true);
            const bool outer = m_hierarchy[i][3] < 0;
            if (outer && result.size() < static_cast<std::size_t>(ObjectsPerFrame)) {
                result.push_back(std::move(approx));
            } else {
                const cv::Moments hole = cv::moments(approx);
                benchmark::DoNotOptimize(hole);
            }
        }
        return result;
    }

    cv::Mat m_binarized;
    std::vector<std::vector<cv::Point>> m_contours;
    std::vector<cv::Vec4i> m_hierarchy;
    std::vector<std::vector<cv::Point>> m_templates;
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
    state.counters["matched"] = matched;
    state.counters["templates"] = static_cast<double>(baseline.templateCount());
}
BENCHMARK(BM_OpenCvBaseline)->Unit(benchmark::kMicrosecond);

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

// Median frame times of both on the same images, interleaved, one thread.
void printRatio()
{
    const Workload& w = workload();
    auto pipeline = makePipeline(false);
    OpenCvBaseline baseline;
    std::vector<double> ours;
    std::vector<double> theirs;
    constexpr int Rounds = 25;
    for (int r = 0; r < Rounds; ++r) {
        for (const image::Image& grey : w.greys) {
            ours.push_back(microseconds([&] { pipeline->process(grey); }));
            theirs.push_back(
                microseconds([&] { benchmark::DoNotOptimize(baseline.process(grey)); }));
        }
    }
    const double o = median(ours);
    const double t = median(theirs);
    std::printf("median frame: ours %.1f us (divider off), opencv %.1f us\n", o, t);
    std::printf("ratio pipeline ours/opencv = %.2f\n", o / t);
}

#endif

} // namespace

int main(int argc, char** argv)
{
    quorva::logging::Logging::singleton().setLogToConsole(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef QUORVA_HAVE_OPENCV
    std::fflush(stdout);
    printRatio();
#else
    std::printf("OpenCV not found: no baseline comparison\n");
#endif
    return 0;
}
