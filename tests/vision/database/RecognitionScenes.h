/*
 * Draws synthetic scenes, sends them through a linked analyzer, database and divider, and keeps
 * copies of the frames and matchings that come out. Before each test the fixture runs a learning
 * scene, makes templates 1 and 2 from the plate and the triangle, and then installs the world
 * transform; the disc stays unknown. Tests call run() for a pass that finishes before it returns,
 * or waitFor() when another thread delivers frames, and use objectAt() to find the frame object
 * that belongs to a drawn shape.
 */
#pragma once

// Scenes, pipeline wiring and learned templates shared by the recognition tests.

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "client/database/TemplateLearning.h"
#include "tests/support/Geometry.h"
#include "tests/support/Scene.h"
#include "tests/support/Shape.h"
#include "vision/analysis/Analyzer.h"
#include "vision/analysis/Frame.h"
#include "vision/breakup/PolygonDivider.h"
#include "vision/database/Database.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database::recognition {

using test::Scene;
using test::Shape;
using test::Vec2;

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180.0;

// An asymmetric plate with a round and a rectangular hole, in pixels around its origin.
inline Shape plate()
{
    // Spans x from -70 to 70 and y from -45 to 45; the border and bridge tests choose their
    // positions from these extents.
    Shape shape(test::Ring{{-70, -45}, {50, -45}, {70, -20}, {70, 45}, {-30, 45}, {-70, 10}});
    shape.addHole(Shape::disc(12).placed(0.0, {-35, -10}));
    shape.addHole(Shape::rectangle(24, 16).placed(0.0, {30, 15}));
    return shape;
}

inline Shape triangle()
{
    // A regular triangle looks the same after a turn of 120 degrees, so the tests check its
    // template ID but not its rotation.
    Shape shape = Shape::regularPolygon(55, 3);
    shape.addHole(Shape::disc(12));
    return shape;
}

inline Shape disc()
{
    return Shape::disc(40);
}

// World transform of the tests: turn by 30 degrees, scale by 1.5, move by (2, -1).
inline Transform::Matrix worldMatrix()
{
    const double s = 1.5;
    const double a = s * std::cos(30 * Degree);
    const double b = -s * std::sin(30 * Degree);
    // Order of the entries: x' = m0*u + m1*v + m4 and y' = m2*u + m3*v + m5. With a about 1.299
    // and b = -0.75, the point (1, 0) goes to about (3.299, -0.25).
    return {util::toQ15(a), util::toQ15(b),   util::toQ15(-b),
            util::toQ15(a), util::toQ15(2.0), util::toQ15(-1.0)};
}

// World position (Q21) of a point given in image units.
inline void toWorld(const Transform::Matrix& m, double u, double v, double& x, double& y)
{
    // The entries are Q15, so dividing by 2^15 gives the real value and multiplying by 2^21 gives
    // Q21. The origin maps to x = 2.0 * 2097152 = 4194304. Working in double gives an unrounded
    // reference for the fixed-point results.
    x = (m[0] * u + m[1] * v + m[4]) / 32768.0 * 2097152.0;
    y = (m[2] * u + m[3] * v + m[5]) / 32768.0 * 2097152.0;
}

// Copies of what left the pipeline, one entry per FrameProcessedEvent.
class Results : public util::Listener<breakup::FrameProcessedEvent> {
public:
    struct Result {
        // Null once waitFor() has moved the result out. The emptied entry stays in the list, so
        // size() does not shrink, and the null frame keeps it from being found again.
        std::unique_ptr<analysis::Frame> frame;
        Matchings matchings;
        std::uint8_t counter = 0;
    };

    void onEvent(const breakup::FrameProcessedEvent& event) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        Result result;
        // The frame and matchings pointers must be set, as they are followed without a check; the
        // counter may be null and is then stored as 0.
        result.frame = std::make_unique<analysis::Frame>(*event.frame);
        result.matchings = *event.matchings;
        result.counter = event.overrideCounter != nullptr ? *event.overrideCounter : 0;
        m_results.push_back(std::move(result));
        m_changed.notify_all();
    }

    std::size_t size()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_results.size();
    }

    Result& back()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The list must not be empty. The reference is used after the lock is released and can
        // dangle when the next push_back moves the vector's storage, so finish with it before
        // another frame is run.
        return m_results.back();
    }

    // Takes the first result with the given counter out of the list; null after the time-out.
    std::unique_ptr<Result> waitFor(std::uint8_t counter, std::chrono::seconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        std::unique_ptr<Result> found;
        // The condition is tested under the lock, once on entry and again after each wake-up, so a
        // result that arrived before the call is found at once.
        m_changed.wait_for(lock, timeout, [&] {
            for (Result& r : m_results) {
                if (r.counter == counter && r.frame) {
                    found = std::make_unique<Result>(std::move(r));
                    return true;
                }
            }
            return false;
        });
        return found;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Result> m_results;
};

class Pipeline {
public:
    Pipeline()
    {
        // The forward path is analyzer, database, divider, results; two more links lead back to
        // the analyzer. Results hears the divider alone, so it sees a frame after matching and
        // dividing.
        analyzer.addListener(&database);
        database.addListener(&divider);
        database.addListener(&analyzer);
        divider.addListener(&analyzer);
        divider.addListener(&results);
    }
    ~Pipeline()
    {
        // Undoes the links in reverse order while the members still exist. Results is destroyed
        // first, and the divider would otherwise still point to it.
        divider.removeListener(&results);
        divider.removeListener(&analyzer);
        database.removeListener(&analyzer);
        database.removeListener(&divider);
        analyzer.removeListener(&database);
    }

    // Runs one image through the pipeline and returns what came out of it.
    Results::Result& run(const Scene& scene)
    {
        const image::Image grey = scene.grey();
        const image::Image binarized = scene.binarized();
        const std::uint8_t counter = 255;
        camera::ImageEvent event;
        // The event points to locals of this function, so it must be fully handled before
        // onImageEvent() returns. The size check below depends on the same thing.
        event.originalImage = &grey;
        event.binarizedImage = &binarized;
        event.overrideCounter = &counter;
        const std::size_t before = results.size();
        analyzer.onImageEvent(event);
        // A fatal ASSERT_ needs a void function, so a wrong count is recorded and the last result
        // is returned regardless.
        EXPECT_EQ(results.size(), before + 1) << "one FrameProcessedEvent per frame";
        return results.back();
    }

    void setDivider(bool enabled)
    {
        breakup::BreakupConfig config;
        config.Enabled = enabled;
        divider.setConfig(config);
    }

    analysis::Analyzer analyzer;
    Database database;
    breakup::PolygonDivider divider;
    Results results;
};

// Index of the frame object whose outline centre lies nearest to the shape's, or -1 when none
// lies within 8 pixels.
inline int objectAt(const Scene& scene, const analysis::Frame& frame, const Shape& shape)
{
    const Vec2 centre = scene.toQ14(test::perimeterCentroid(shape.outline()));
    int best = -1;
    // Halving turns Q15 into the Q14 of the positions: 8 pixels of 1/320 unit are 0.025, about 819
    // in Q15 and 410 in Q14. As the starting best it also acts as the limit, and on a tie the
    // lower index wins.
    double bestDistance = scene.lengthToQ15(8.0) / 2.0; // Q14
    for (int i = 0; i < frame.ObjectCount; ++i) {
        const auto p = frame.Objects[static_cast<std::size_t>(i)].Polygon.Position;
        const double d = std::hypot(util::pointX(p) - centre.x, util::pointY(p) - centre.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

constexpr Vec2 PlateLearnAt{170, 150};
constexpr Vec2 TriangleLearnAt{470, 150};
constexpr Vec2 GripPoint{0.06, -0.03}; // image units, in the template's orientation

class RecognitionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Scene scene;
        scene.add(plate().placed(0.0, PlateLearnAt))
            .add(triangle().placed(0.0, TriangleLearnAt))
            .add(disc().placed(0.0, {320, 360}));
        const analysis::Frame& frame = *pipeline.run(scene).frame;
        const int plateIndex = objectAt(scene, frame, scene.shapes()[0]);
        const int triangleIndex = objectAt(scene, frame, scene.shapes()[1]);
        ASSERT_GE(plateIndex, 0);
        ASSERT_GE(triangleIndex, 0);
        // The hole counts confirm that the objects found are whole before templates are learned
        // from them. A failed ASSERT_ here also skips the test body.
        ASSERT_EQ(frame.Objects[static_cast<std::size_t>(plateIndex)].InnerContourCount, 2);
        ASSERT_EQ(frame.Objects[static_cast<std::size_t>(triangleIndex)].InnerContourCount, 1);

        std::vector<Template> templates(2);
        learnTemplate(templates[0], 1, frame.Objects[static_cast<std::size_t>(plateIndex)]);
        learnTemplate(templates[1], 2, frame.Objects[static_cast<std::size_t>(triangleIndex)]);
        // Set after learnTemplate(), so this value stands whatever learning stored there.
        templates[0].GripPoint = util::packPoint(util::truncInt16(util::toQ15(GripPoint.x)),
                                                 util::truncInt16(util::toQ15(GripPoint.y)));
        plateRotation = templates[0].FourierDescriptor.Rotation / 32768.0;
        pipeline.database.setTemplates(templates);

        DatabaseConfig config = pipeline.database.getConfig();
        // Installed after the learning frame has run. The config is read, changed and written back
        // so that its other settings survive.
        config.transform.CombinedMatrix = worldMatrix();
        pipeline.database.setConfig(config);
    }

    Pipeline pipeline;
    double plateRotation = 0.0; // learned descriptor rotation of the plate, radians
};

} // namespace quorva::database::recognition
