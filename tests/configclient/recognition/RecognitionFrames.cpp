/*
 * Builds recognition results in memory in two ways. The benchmark frame comes from the real
 * pipeline: images are binarized and analysed, templates are learned from the first results, and a
 * further image is then matched against them while a listener copies the outcome. The largest
 * frame and its matchings are computed instead, both from the same cell centres, so that matching
 * i lies on object i.
 */
#include "tests/configclient/recognition/RecognitionFrames.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "client/database/TemplateLearning.h"
#include "tests/support/BenchScenes.h"
#include "vision/analysis/Analyzer.h"
#include "vision/camera/CameraConfig.h"
#include "vision/camera/ImageEvent.h"
#include "vision/camera/unreal/StillImgCam.h"
#include "vision/database/BreakupEvent.h"
#include "vision/database/Database.h"
#include "vision/util/FixedPoint.h"
#include "vision/util/Listener.h"

namespace dolvane::test {

namespace {

using quorva::analysis::Frame;
using quorva::database::Matchings;

// Keeps a copy of the last frame and matchings the database matched.
class MatchedFrame : public quorva::util::Listener<quorva::database::BreakupEvent> {
public:
    void onEvent(const quorva::database::BreakupEvent& event) override
    {
        // The event only lends its data through pointers, so both are copied here to outlive the
        // pipeline that produced them.
        frame = std::make_unique<Frame>(*event.frame);
        matchings = *event.matchings;
    }

    std::unique_ptr<Frame> frame;
    Matchings matchings;
};

// Analyzer and database as the camera server wires them, without the divider.
class Recognition {
public:
    Recognition() { m_analyzer.addListener(&m_database); }
    // m_database is declared after m_analyzer and so destroyed first; unregistering it here keeps
    // the analyzer from holding a dangling listener.
    ~Recognition() { m_analyzer.removeListener(&m_database); }

    // Runs one image through the whole chain within the call, and the caller relies on listeners
    // having been served when it returns. The result refers to the analyzer's own frame, so it
    // must not outlive this object.
    const Frame& analyse(const quorva::image::Image& grey, quorva::image::Image& binarized)
    {
        quorva::camera::unreal::StillImgCam::binarize(grey, binarized, m_camera);
        const std::uint8_t counter = 255;
        quorva::camera::ImageEvent event;
        event.originalImage = &grey;
        event.binarizedImage = &binarized;
        event.overrideCounter = &counter;
        m_analyzer.onImageEvent(event);
        return m_analyzer.frame();
    }

    quorva::analysis::Analyzer m_analyzer;
    quorva::database::Database m_database;
    quorva::camera::CameraConfig m_camera;
};

// A closed circle of `count` points (the last repeating the first) about the Q14 centre.
void circle(quorva::analysis::Polygon& polygon, double cx, double cy, double radius,
            std::int32_t count)
{
    // Needs a count of at least 1. The angle is divided by count - 1 because the last point
    // repeats the first: 1024 points give 1023 distinct ones. Coordinates must fit 16 bits; the
    // widest outline reaches (256 + 200) * 51.2, about 23347, which is beyond the image but within
    // range.
    polygon.allocate(count);
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / (count - 1);
        polygon.points[i] = quorva::util::packPoint(
            static_cast<std::int16_t>(std::lround(cx + radius * std::cos(a))),
            static_cast<std::int16_t>(std::lround(cy + radius * std::sin(a))));
    }
    polygon.points[count - 1] = polygon.points[0];
    polygon.update();
}

constexpr int Columns = 5;
constexpr int Rows = 5;
// Half the image width of 320 pixels spans 16384 units, 51.2 per pixel. The same factor serves y,
// so circles stay round.
constexpr double Q14PerPixel = 16384.0 / 320.0;

double cellCentreX(int i)
{
    // Cells are 128 pixels wide: column 0 is centred at 64 - 320 = -256 pixels, or -13107.2 units,
    // and column 4 at +13107.2.
    return ((i % Columns) * 128.0 + 64.0 - 320.0) * Q14PerPixel;
}

double cellCentreY(int i)
{
    // Integer division gives the row. Rows are 96 pixels high, so row 0 is centred at 48 - 240 =
    // -192 pixels, or -9830.4 units.
    return ((i / Columns) * 96.0 + 48.0 - 240.0) * Q14PerPixel;
}

} // namespace

RecognitionFrame benchRecognitionFrame()
{
    Recognition recognition;
    std::vector<quorva::database::Template> templates;
    quorva::image::Image binarized;
    for (int half = 0; half < 2; ++half) {
        const Frame& learnt =
            recognition.analyse(quorva::test::benchLearnScene(half).grey(), binarized);
        for (int i = 0; i < learnt.ObjectCount; ++i) {
            quorva::database::Template t;
            // The number of templates collected so far serves as the ID, which keeps IDs
            // consecutive across both learning scenes and equal to the index in the vector.
            quorva::database::learnTemplate(t, static_cast<std::int32_t>(templates.size()),
                                            learnt.Objects[static_cast<std::size_t>(i)]);
            templates.push_back(std::move(t));
        }
    }
    if (templates.size() > quorva::test::BenchTemplateCount) {
        templates.resize(quorva::test::BenchTemplateCount);
    }
    recognition.m_database.setTemplates(templates);

    MatchedFrame matched;
    // Registered only after learning, so the copy comes from the run against the full template
    // set. The frame pointer stays null until that run, and the code below dereferences it.
    recognition.m_database.addListener(&matched);
    RecognitionFrame result;
    result.grey = quorva::test::benchFrameScene(0).grey();
    recognition.analyse(result.grey, result.binarized);
    recognition.m_database.removeListener(&matched);
    result.frame = std::move(matched.frame);
    result.matchings = matched.matchings;
    // Measured times vary from run to run; fixed ones keep the pictures comparable.
    result.frame->ElapsedTime1stRun = 170;
    result.matchings.ElapsedTime = 60;
    return result;
}

std::unique_ptr<Frame> largestFrame(LargestFrameLayout layout)
{
    constexpr std::int32_t points = 1024;
    auto frame = std::make_unique<Frame>();
    frame->ObjectCount = quorva::analysis::MaxObjects;
    for (int i = 0; i < quorva::analysis::MaxObjects; ++i) {
        auto& object = frame->Objects[static_cast<std::size_t>(i)];
        object.ID = i;
        const double cx = cellCentreX(i);
        const double cy = cellCentreY(i);
        const bool compact = layout == LargestFrameLayout::Compact;
        // The compact outline of 40 pixels encloses its inner rings, which reach 30 + 3 = 33
        // pixels from the centre.
        circle(object.Polygon, cx, cy, (compact ? 40.0 : 200.0) * Q14PerPixel, points);
        object.InnerContourCount = quorva::analysis::MaxInnerContours;
        for (int k = 0; k < quorva::analysis::MaxInnerContours; ++k) {
            auto& inner = object.InnerContours[static_cast<std::size_t>(k)];
            // Compact: 100 rings of 3 pixels inside the part; spread: 100 rings of 160 pixels
            // about the part's centre, their points about a pixel apart.
            const double a = 2.0 * std::numbers::pi * k / quorva::analysis::MaxInnerContours;
            const double r = 30.0;
            // The ring is built in image coordinates first; its Position is read afterwards and
            // then reduced by that of the outline, so the outline has to be complete before this
            // loop.
            circle(inner, cx + r * std::cos(a) * Q14PerPixel, cy + r * std::sin(a) * Q14PerPixel,
                   (compact ? 3.0 : 160.0) * Q14PerPixel, points);
            // Inner contours are placed relative to the object's position.
            inner.Position = quorva::util::packPoint(
                static_cast<std::int16_t>(quorva::util::pointX(inner.Position) -
                                          quorva::util::pointX(object.Polygon.Position)),
                static_cast<std::int16_t>(quorva::util::pointY(inner.Position) -
                                          quorva::util::pointY(object.Polygon.Position)));
        }
    }
    return frame;
}

Matchings largestFrameMatchings()
{
    Matchings matchings;
    matchings.count = quorva::analysis::MaxObjects;
    for (int i = 0; i < quorva::analysis::MaxObjects; ++i) {
        auto& m = matchings.Matching[static_cast<std::size_t>(i)];
        // Every fourth entry, starting with 0, gets -1 instead of a template number: 7 of the 25.
        m.TemplateID = static_cast<std::int16_t>(i % 4 == 0 ? -1 : i);
        // Q14 image units to Q21 world units through the identity transform.
        m.PositionX = static_cast<std::int32_t>(std::lround(cellCentreX(i))) * 128;
        // Going from 14 to 21 fractional bits is a factor of 2^7 = 128. Rounding comes before the
        // multiplication, so the position falls exactly on a whole image unit: -9830.4 becomes
        // -9830 * 128 = -1258240.
        m.PositionY = static_cast<std::int32_t>(std::lround(cellCentreY(i))) * 128;
        m.Rotation = 1000 * i;
        // Errors differ per object and end at 40 * 24 = 960, well within 16 bits.
        m.Error = static_cast<std::int16_t>(40 * i);
    }
    return matchings;
}

} // namespace dolvane::test
