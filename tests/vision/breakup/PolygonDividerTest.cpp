/*
 * Feeds hand-built frames to a PolygonDivider and checks the cuts it records, the objects it
 * leaves in the frame and the event it sends on. Outlines are written as plain coordinates, turned
 * into packed Q14 points and placed by setObject in the frame and the matchings at the same index.
 * The run helper then passes pointers to both, so the divider works on the fixture's own frame and
 * the tests read the outcome there. Events are expected to have arrived when run returns, since
 * nothing waits for them.
 */
#include "vision/breakup/PolygonDivider.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/util/FixedPoint.h"

namespace quorva::breakup {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Closed outline from absolute points in image units, measured by Polygon::update.
analysis::Polygon makePolygon(const Points& points)
{
    // One point more than there are vertices: the modulo below wraps the last index to 0, which
    // repeats the first point and closes the outline. The 12 vertices of the dumbbell give a count
    // of 13.
    analysis::Polygon polygon(static_cast<std::int32_t>(points.size() + 1));
    for (std::size_t i = 0; i <= points.size(); ++i) {
        const auto& p = points[i % points.size()];
        polygon.points[i] = util::packPoint(util::toQ14(p.first), util::toQ14(p.second));
    }
    polygon.update();
    return polygon;
}

Points square(double cx, double cy, double half)
{
    return {{cx - half, cy - half},
            {cx + half, cy - half},
            {cx + half, cy + half},
            {cx - half, cy + half}};
}

// Two squares (x in [-0.4, -0.1] and [0.1, 0.4], y in [-0.15, 0.15]) joined by a bridge 0.02
// high, shifted by dx. Cuts: vertices 2-9 and 3-8 (0.02 apart).
Points dumbbell(double dx = 0.0)
{
    Points p = {{-0.4, -0.15}, {-0.1, -0.15}, {-0.1, -0.01}, {0.1, -0.01},
                {0.1, -0.15},  {0.4, -0.15},  {0.4, 0.15},   {0.1, 0.15},
                {0.1, 0.01},   {-0.1, 0.01},  {-0.1, 0.15},  {-0.4, 0.15}};
    for (auto& point : p) {
        point.first += dx;
    }
    return p;
}

double absX(const analysis::Polygon& polygon)
{
    // 16384 is 2^14, the scale of Q14, so a stored x of -4096 reads as -0.25.
    return util::pointX(polygon.Position) / 16384.0;
}

// Adds an inner contour at absolute (x, y) to the object.
void addHole(analysis::FrameObject& object, double x, double y)
{
    analysis::Polygon hole = makePolygon(square(x, y, 0.03));
    // Inner contours are stored relative to the Position of the outer polygon, so the object's
    // outline must be set before a hole is added. A hole at x -4096 in an object at x 1000 is
    // stored as -5096.
    hole.Position =
        util::packPoint(static_cast<std::int16_t>(util::pointX(hole.Position) -
                                                  util::pointX(object.Polygon.Position)),
                        static_cast<std::int16_t>(util::pointY(hole.Position) -
                                                  util::pointY(object.Polygon.Position)));
    object.InnerContours[static_cast<std::size_t>(object.InnerContourCount)] = hole;
    ++object.InnerContourCount;
}

// Counts the events of both kinds and keeps the last of each. It has two Listener bases, which is
// why it is cast to one of them at each registration. After reset the counts are zero but the last
// events stay, so they say something about the current run only when the count is not zero.
class Recorder : public util::Listener<ReAnalyzeEvent>, public util::Listener<FrameProcessedEvent> {
public:
    void onEvent(const ReAnalyzeEvent& event) override
    {
        ++reAnalyzed;
        lastReAnalyze = event;
    }
    void onEvent(const FrameProcessedEvent& event) override
    {
        ++processed;
        lastProcessed = event;
    }
    void reset()
    {
        reAnalyzed = 0;
        processed = 0;
    }
    int reAnalyzed = 0;
    int processed = 0;
    ReAnalyzeEvent lastReAnalyze;
    FrameProcessedEvent lastProcessed;
};

class PolygonDividerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        divider.addListener(static_cast<util::Listener<ReAnalyzeEvent>*>(&recorder));
        divider.addListener(static_cast<util::Listener<FrameProcessedEvent>*>(&recorder));
        BreakupConfig config;
        config.Enabled = true;
        divider.setConfig(config);
    }
    void TearDown() override
    {
        // The recorder is declared after the divider and so destroyed before it; without the
        // removal the divider would be left with pointers to a dead listener.
        divider.removeListener(static_cast<util::Listener<ReAnalyzeEvent>*>(&recorder));
        divider.removeListener(static_cast<util::Listener<FrameProcessedEvent>*>(&recorder));
    }

    // Object i gets the outline; matched objects get template ID 1.
    void setObject(std::size_t i, const Points& outline, bool matched)
    {
        frame->Objects[i] = analysis::FrameObject{};
        // The ID shows later what became of the object: a kept one still has 100 + i, a rebuilt
        // one has -1.
        frame->Objects[i].ID = static_cast<std::int32_t>(100 + i);
        frame->Objects[i].Polygon = makePolygon(outline);
        matchings.Matching[i].TemplateID = matched ? 1 : -1;
        // The count only grows, so setting a lower slot again does not drop the higher ones. The
        // matchings must cover the same number of objects, hence the copy below.
        frame->ObjectCount =
            std::max<std::int16_t>(frame->ObjectCount, static_cast<std::int16_t>(i + 1));
        matchings.count = frame->ObjectCount;
    }

    void run()
    {
        database::BreakupEvent event;
        event.frame = frame.get();
        event.matchings = &matchings;
        event.overrideCounter = &counter;
        divider.onBreakupEvent(event);
    }

    PolygonDivider divider;
    Recorder recorder;
    std::unique_ptr<analysis::Frame> frame = std::make_unique<analysis::Frame>();
    database::Matchings matchings;
    // The tests compare the address of this counter, not its value, to see that the event is
    // passed on with the same pointer.
    std::uint8_t counter = 3;
};

TEST_F(PolygonDividerTest, DisabledOrSecondPassOnlyPublishesTheProcessedFrame)
{
    // This outline is cut when breaking up is enabled on a first pass, so the absence of cuts here
    // comes from the condition under test. Each round sets just one of them: disabled on a first
    // pass, or enabled on a second.
    setObject(0, dumbbell(), false);
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "disabled" : "second pass");
        recorder.reset();
        BreakupConfig config;
        config.Enabled = !disabled;
        divider.setConfig(config);
        frame->ReAnalyzed = !disabled;
        run();
        EXPECT_EQ(recorder.processed, 1);
        EXPECT_EQ(recorder.reAnalyzed, 0);
        EXPECT_EQ(frame->Cuts.Count, 0);
        EXPECT_EQ(frame->ObjectCount, 1);
        EXPECT_EQ(recorder.lastProcessed.frame, frame.get());
        EXPECT_EQ(recorder.lastProcessed.matchings, &matchings);
        EXPECT_EQ(recorder.lastProcessed.overrideCounter, &counter);
    }
}

TEST_F(PolygonDividerTest, AllMatchedMeansNoCutButStillASecondPass)
{
    // The same outline as in the cutting test, but matched: the template match alone keeps it
    // whole.
    setObject(0, dumbbell(), true);
    run();
    EXPECT_EQ(recorder.reAnalyzed, 1);
    EXPECT_EQ(recorder.processed, 0);
    EXPECT_EQ(frame->Cuts.Count, 0);
    EXPECT_FALSE(frame->BrokenUp);
    EXPECT_FALSE(frame->Objects[0].Cropped);
    EXPECT_EQ(recorder.lastReAnalyze.overrideCounter, &counter);
}

TEST_F(PolygonDividerTest, NeckIsCutAndPiecesReplaceAndFollowTheObjects)
{
    setObject(0, dumbbell(), false);
    addHole(frame->Objects[0], -0.25, 0.0);
    addHole(frame->Objects[0], 0.25, 0.05);
    setObject(1, square(0.0, 0.6, 0.1), true);
    setObject(2, square(0.6, -0.6, 0.1), false); // unmatched, nothing to cut
    const std::int32_t holeLeftAbs = util::toQ14(-0.25);
    run();

    ASSERT_EQ(frame->Cuts.Count, 2);
    const Cut& first = frame->Cuts.Cut[0];
    EXPECT_EQ(first.Point1Index, 2);
    EXPECT_EQ(first.Point2Index, 9);
    EXPECT_EQ(first.ObjectIndex, 0);
    EXPECT_EQ(util::pointX(first.Point1), util::toQ14(-0.1));
    EXPECT_EQ(util::pointY(first.Point1), util::toQ14(-0.01));
    EXPECT_EQ(frame->Cuts.Cut[1].Point1Index, 3);
    EXPECT_EQ(frame->Cuts.Cut[1].Point2Index, 8);
    EXPECT_TRUE(frame->BrokenUp);
    EXPECT_EQ(recorder.reAnalyzed, 1);
    EXPECT_EQ(recorder.processed, 0);

    // Left piece in slot 0, the bridge and the right piece appended, the matched object kept,
    // the other unmatched object rebuilt in its slot.
    ASSERT_EQ(frame->ObjectCount, 5);
    const auto& left = frame->Objects[0];
    const auto& bridge = frame->Objects[3];
    const auto& right = frame->Objects[4];
    EXPECT_LT(absX(left.Polygon), -0.2);
    EXPECT_NEAR(absX(bridge.Polygon), 0.0, 0.01);
    EXPECT_GT(absX(right.Polygon), 0.2);
    // Slot 1 is left out because its object is matched. Slot 2 is included although it got no cut:
    // once a frame is broken up, its unmatched square is rebuilt as well and loses its ID.
    for (std::size_t i : {0u, 2u, 3u, 4u}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(frame->Objects[i].Cropped);
        EXPECT_EQ(frame->Objects[i].ID, -1);
        EXPECT_EQ(frame->Objects[i].FourierDescriptor.PolygonLength, 0);
        const auto& outline = frame->Objects[i].Polygon;
        EXPECT_TRUE(outline.owns());
        EXPECT_EQ(outline.points[0], outline.points[outline.count - 1]);
    }
    EXPECT_FALSE(frame->Objects[1].Cropped);
    EXPECT_EQ(frame->Objects[1].ID, 101);
    // The cuts 2-9 and 3-8 share out the 12 vertices, and both sides of a cut keep its end points.
    // Left has 0, 1, 2, 9, 10, 11, the bridge 2, 3, 8, 9, and right 3 to 8; one closing point each
    // makes 7, 5 and 7.
    EXPECT_EQ(left.Polygon.count, 7); // 6 vertices closed
    EXPECT_EQ(bridge.Polygon.count, 5);
    EXPECT_EQ(right.Polygon.count, 7);

    // Each hole went with the piece that contains it, at the same absolute place.
    ASSERT_EQ(left.InnerContourCount, 1);
    ASSERT_EQ(right.InnerContourCount, 1);
    EXPECT_EQ(bridge.InnerContourCount, 0);
    // The stored position is relative to the new piece, so the piece's own position is added back
    // before comparing. The tolerance is 2 Q14 units, about 0.00012.
    const std::int32_t leftHoleX =
        util::pointX(left.InnerContours[0].Position) + util::pointX(left.Polygon.Position);
    EXPECT_NEAR(leftHoleX, holeLeftAbs, 2);
}

TEST_F(PolygonDividerTest, FullFrameGetsNoPieces)
{
    setObject(0, dumbbell(), false);
    // Together with the dumbbell these fill 25 slots. The centres run from x -0.83 to 0.78. The
    // two cuts are still recorded, but the two extra pieces find no room, so the dumbbell stays
    // whole with its 13 points.
    for (std::size_t i = 1; i < 25; ++i) {
        setObject(i, square(-0.9 + 0.07 * static_cast<double>(i), 0.5, 0.02), true);
    }
    run();
    EXPECT_EQ(frame->Cuts.Count, 2);
    EXPECT_EQ(frame->ObjectCount, 25);
    EXPECT_FALSE(frame->Objects[0].Cropped);
    EXPECT_EQ(frame->Objects[0].Polygon.count, 13);
}

TEST_F(PolygonDividerTest, AtMostTwentyFiveCutsPerFrame)
{
    // 13 dumbbells offer two cuts each, 26 in all, one more than the limit.
    for (std::size_t i = 0; i < 13; ++i) {
        setObject(i, dumbbell(), false);
    }
    run();
    EXPECT_EQ(frame->Cuts.Count, 25);
    EXPECT_LE(frame->ObjectCount, 25);
}

TEST_F(PolygonDividerTest, DegenerateOutlinesAreNeverCut)
{
    setObject(0, dumbbell(), false);
    // One point, and an empty outline.
    frame->Objects[1] = analysis::FrameObject{};
    frame->Objects[1].Polygon = analysis::Polygon(1);
    frame->Objects[2] = analysis::FrameObject{};
    // The counts are set by hand because setObject would give slot 2 an outline. Both cuts must
    // come from the dumbbell, whose two extra pieces raise the count from 3 to 5.
    frame->ObjectCount = 3;
    matchings.count = 3;
    matchings.Matching[1].TemplateID = -1;
    matchings.Matching[2].TemplateID = -1;
    run();
    EXPECT_EQ(frame->Cuts.Count, 2);
    EXPECT_FALSE(frame->Objects[1].Cropped);
    EXPECT_FALSE(frame->Objects[2].Cropped);
    EXPECT_EQ(frame->Objects[1].Polygon.count, 1);
    EXPECT_EQ(frame->ObjectCount, 5);
}

TEST_F(PolygonDividerTest, LongChordsAreNotCut)
{
    BreakupConfig config;
    config.Enabled = true;
    config.MaxCutLength = util::toQ30(0.019); // the bridge is 0.02 high
    divider.setConfig(config);
    EXPECT_EQ(divider.getConfig().MaxCutLength, util::toQ30(0.019));
    setObject(0, dumbbell(), false);
    // With the default limit this outline gets two cuts; here both chords are too long, so the
    // object stays as it was and the frame still goes to the second pass.
    run();
    EXPECT_EQ(frame->Cuts.Count, 0);
    EXPECT_FALSE(frame->BrokenUp);
    EXPECT_EQ(frame->ObjectCount, 1);
    EXPECT_EQ(recorder.reAnalyzed, 1);
}

} // namespace
} // namespace quorva::breakup
