/*
 * Tests the path from a detected object to a published result. A Database compares the object with
 * its templates, picks the best one, derives an error and a confidence, and turns position and
 * rotation into world coordinates; for a frame event it does so per object and then notifies its
 * listeners. The tests also cover the template list, the exchange of comparators and copying.
 * Shapes are reduced to one descriptor coefficient, so an expected error is the square of a plain
 * difference. Positions go in as Q15 and come out as Q21, a factor of 64.
 */
#include "vision/database/Database.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "vision/Exception.h"
#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameObject.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/logging/Logging.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database {
namespace {

using comparators::AdvancedComparator;
using comparators::StereoComparator;

// Index of the coefficient that holds an object's position; descriptor distances leave it out.
constexpr std::size_t Order0 = analysis::MaxOrder;
// Index of the one coefficient these tests use as the shape.
constexpr std::size_t Order1 = analysis::MaxOrder + 1;

// Object at the Q15 position (x, y) whose shape is one coefficient of order 1.
analysis::FrameObject makeObject(std::int16_t x, std::int16_t y, std::int16_t shape,
                                 std::int32_t rotation = 0)
{
    analysis::FrameObject object;
    // The position shares the descriptor with the shape, so moving an object does not change how
    // well it fits a template.
    object.FourierDescriptor.coefficients[Order0] = util::packComplex(x, y);
    object.FourierDescriptor.coefficients[Order1] = util::packComplex(shape, 0);
    object.FourierDescriptor.Rotation = rotation;
    return object;
}

// Template whose unturned descriptor has the given shape; the turned one lies far away.
Template makeTemplate(std::int32_t id, std::int16_t shape, std::int16_t turnedShape = -20000)
{
    Template t;
    t.ID = id;
    t.FourierDescriptor.coefficients[Order1] = util::packComplex(shape, 0);
    // With the default of -20000 an object of shape 1000 is 21000 away, and 21000^2 = 441000000 is
    // far above the default limit of 10737418. A turned match therefore has to be requested
    // explicitly.
    t.FourierDescriptorRotated.coefficients[Order1] = util::packComplex(turnedShape, 0);
    return t;
}

DatabaseConfig configWith(const char* comparator, const Transform::Matrix& matrix)
{
    DatabaseConfig config;
    // The name must be a registered one: find returns null otherwise, and setConfig throws on a
    // null implementation.
    config.implementation = ComparatorFactory::singleton().find(comparator);
    config.transform.CombinedMatrix = matrix;
    return config;
}

// The first four entries are the rows of the 2x2 part in Q15, where 32768 is 1.0. This one maps
// (x, y) to (-y, x).
constexpr Transform::Matrix QuarterTurn{0, -32768, 32768, 0, 0, 0};

// Records whether the latest change led to the advanced comparator, and how many changes were
// announced.
class Notifications : public util::Listener<ComparatorNotificationEvent> {
public:
    void onEvent(const ComparatorNotificationEvent& event) override
    {
        ++count;
        advanced = event.advanced;
    }
    std::atomic<int> count{0};
    std::atomic<bool> advanced{false};
};

// Plain fields are enough here, since onFrameEvent delivers the event before it returns, on the
// calling thread. The kept event holds pointers, valid as long as the frame and the database live.
class BreakupEvents : public util::Listener<BreakupEvent> {
public:
    void onEvent(const BreakupEvent& event) override
    {
        ++count;
        last = event;
    }
    int count = 0;
    BreakupEvent last;
};

TEST(DatabaseTest, WithoutTemplatesEveryObjectIsUnmatchedAndTurnedByTheTransform)
{
    Database db;
    db.setConfig(configWith("Outer and inner contours", QuarterTurn));
    Matching m;
    // A leftover value that match has to overwrite with 0.
    m.Confidence = 5;
    // The return value does not tell whether a template was found: it is true here with no
    // templates, and TemplateID is -1.
    EXPECT_TRUE(db.match(makeObject(16384, -8192, 1000, 1000), m));
    EXPECT_EQ(m.TemplateID, -1);
    EXPECT_EQ(m.Error, 32767);
    EXPECT_EQ(m.Confidence, 0);
    // (0.5, -0.25) turned by a quarter turn.
    EXPECT_EQ(m.PositionX, 524288);
    // The input is x = 16384 and y = -8192 in Q15. The turn gives x = 8192 and y = 16384, and
    // times 64 that is 524288 and 1048576 in Q21.
    EXPECT_EQ(m.PositionY, 1048576);
    // The object's rotation is reduced by the angle of the transform.
    EXPECT_EQ(m.Rotation, 1000 - Database::transformAngle(QuarterTurn));
}

TEST(DatabaseTest, OneTemplateGivesFullConfidenceOnlyForAPerfectComparison)
{
    struct Row {
        const char* name;
        std::int16_t shape;
        std::int16_t templateId;
        std::int16_t error;
        std::int16_t confidence;
    };
    // With one template there is no runner-up to compare with, so confidence is full for an error
    // of 0 and otherwise 0, even if the template matched. Full confidence is 32767, the largest
    // 16-bit value.
    const Row rows[] = {
        {"perfect", 10000, 4, 0, 32767},
        // 3000^2 = 9000000 (below MaxError), >> 15 = 274.
        {"close", 13000, 4, 274, 0},
        // 40000^2 >> 15 does not fit 16 bits: the Error saturates instead of wrapping.
        {"no match", -30000, -1, 32767, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Database db;
        // Both descriptors get the same shape. With the default turned shape of -20000, the object
        // at -30000 would be just 10000 away and its error would not saturate.
        const std::vector<Template> templates{makeTemplate(4, 10000, 10000)};
        db.setTemplates(templates);
        Matching m;
        db.match(makeObject(0, 0, row.shape), m);
        EXPECT_EQ(m.TemplateID, row.templateId);
        EXPECT_EQ(m.Error, row.error);
        EXPECT_EQ(m.Confidence, row.confidence);
    }
}

TEST(DatabaseTest, FailedComparisonNeverReadsAsASmallError)
{
    // Another inner-contour count: the comparison error stays 2147483647.
    Database db;
    std::vector<Template> templates{makeTemplate(4, 1000)};
    // The shape fits perfectly, so the refusal comes from the contour count of 1 against 0.
    templates[0].InnerContourCount = 1;
    db.setTemplates(templates);
    Matching m;
    db.match(makeObject(0, 0, 1000), m);
    EXPECT_EQ(m.TemplateID, -1);
    // 2147483647 >> 15 is 65535, which would read as -1 in 16 bits; the error has to be limited to
    // 32767 instead.
    EXPECT_EQ(m.Error, 32767);
}

TEST(DatabaseTest, BestOfSeveralTemplatesAndItsConfidence)
{
    struct Row {
        const char* name;
        std::vector<Template> templates;
        std::int16_t templateId;
        std::int16_t confidence;
    };
    // Confidence is one minus the best error divided by the second best. Equal errors give 0, and
    // so do two errors of 0, where the division would be undefined. A template that did not match
    // enters as 2147483647 rather than with its own error: in the fifth row that error would be
    // 10000^2, yet the expected value divides by the maximum.
    const Row rows[] = {
        // Errors 100^2 and 200^2: 1 - 10000/40000 = 0.75.
        {"two matches", {makeTemplate(1, 1200), makeTemplate(2, 1100)}, 2, 24576},
        {"equal errors go to the later slot", {makeTemplate(1, 1100), makeTemplate(2, 900)}, 2, 0},
        {"perfect best", {makeTemplate(1, 1000), makeTemplate(2, 1100)}, 1, 32767},
        // Two templates fit perfectly: nothing tells them apart.
        {"two perfect templates", {makeTemplate(1, 1000), makeTemplate(2, 1000)}, 2, 0},
        {"one of two matches",
         {makeTemplate(1, -9000), makeTemplate(2, 1100)},
         2,
         static_cast<std::int16_t>(((std::int64_t{2147483647} - 10000) << 30) / 2147483647 >> 15)},
        {"none matches", {makeTemplate(1, -9000), makeTemplate(2, 9000)}, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Database db;
        db.setTemplates(row.templates);
        Matching m;
        // The object's shape is 1000, so a template of 1200 is 200 away and one of -9000 is 10000
        // away, beyond the limit.
        db.match(makeObject(0, 0, 1000), m);
        EXPECT_EQ(m.TemplateID, row.templateId);
        EXPECT_EQ(m.Confidence, row.confidence);
    }
}

TEST(DatabaseTest, ClippedObjectGetsAPositionButNoTemplateAndNoTransformAngle)
{
    Database db;
    db.setConfig(configWith("Outer and inner contours", QuarterTurn));
    db.setTemplates(std::vector<Template>{makeTemplate(1, 1000)});
    analysis::FrameObject object = makeObject(16384, 0, 1000, 700);
    // The template would fit this object perfectly, so the flag alone keeps it from being matched.
    object.Clipped = true;
    Matching m;
    db.match(object, m);
    EXPECT_EQ(m.TemplateID, -1);
    // Unlike for a complete object, the angle of the transform is not subtracted, while the
    // position below is still transformed.
    EXPECT_EQ(m.Rotation, 700);
    EXPECT_EQ(m.PositionX, 0);
    EXPECT_EQ(m.PositionY, 1048576);
}

TEST(DatabaseTest, GripPointIsTurnedWithTheObjectAndAddedBeyondTheInt16Range)
{
    struct Row {
        const char* name;
        std::int32_t objectRotation;
        std::int16_t turnedShape; // a turned descriptor closer than the direct one adds pi
        std::int32_t correction;
    };
    // 51472 is a quarter turn in Q15 radians. In the last row the turned descriptor equals the
    // object's shape while the direct one is 100 away, so the turned one wins and half a turn is
    // added.
    const Row rows[] = {
        {"unturned", 0, -20000, 0},
        {"quarter turn", 51472, -20000, 0},
        {"half-turn match", 2000, 1000, util::PiQ15},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Database db;
        // The direct shape is 100 away from the object's 1000, an error of 10000, so the template
        // matches in each row.
        Template t = makeTemplate(3, 1100, row.turnedShape);
        t.GripPoint = util::packPoint(8000, 1000);
        t.Rotation = 1000;
        db.setTemplates(std::vector<Template>{t});
        // Object near the right edge: x = 0.9 in Q15.
        Matching m;
        EXPECT_TRUE(db.match(makeObject(29491, -100, 1000, row.objectRotation), m));
        ASSERT_EQ(m.TemplateID, 3);

        // The grip point turns by the object's rotation plus the correction. The expected values
        // repeat this in fixed point so that they can be compared exactly.
        const std::int32_t sc = util::fixedSinCos(row.objectRotation + row.correction);
        const std::int64_t s = util::packedSin(sc);
        const std::int64_t c = util::packedCos(sc);
        // The sum is formed in 64 bits and shifted once, so it is rounded down a single time.
        // Shifting each product separately could differ by one.
        const auto gx = static_cast<std::int16_t>((8000 * c - 1000 * s) >> 15);
        const auto gy = static_cast<std::int16_t>((8000 * s + 1000 * c) >> 15);
        // Unturned, the sum is about 29491 + 8000 = 37491, more than 16 bits hold, so it must be
        // added in a wider type before the scaling by 64.
        EXPECT_EQ(m.PositionX, (29491 + gx) * 64);
        EXPECT_EQ(m.PositionY, (-100 + gy) * 64);
        // The same against the exact turn: unturned, x lies past 1.0, beyond the int16 range.
        const double turn = (row.objectRotation + row.correction) / 32768.0;
        const double wantX = (29491 + 8000 * std::cos(turn) - 1000 * std::sin(turn)) * 64.0;
        const double wantY = (-100 + 8000 * std::sin(turn) + 1000 * std::cos(turn)) * 64.0;
        // The tolerance is 16 units of Q15, which leaves room for the rounding of the fixed-point
        // sine and cosine.
        EXPECT_NEAR(m.PositionX, wantX, 64.0 * 16);
        EXPECT_NEAR(m.PositionY, wantY, 64.0 * 16);
        // The template's own rotation of 1000 is added. In the half-turn row the sum is 3000
        // beyond pi, so it has to be wrapped.
        EXPECT_EQ(m.Rotation, util::wrappedAngle(1000 + row.objectRotation + row.correction));
    }
}

TEST(DatabaseTest, VisitTemplateSeesTheFirstWithTheIdAndNoStaleSlot)
{
    Database db;
    std::vector<Template> templates{makeTemplate(7, 1000), makeTemplate(8, 1000),
                                    makeTemplate(8, 1000)};
    templates[1].Height = 11;
    templates[2].Height = 22;
    db.setTemplates(templates);
    std::int32_t height = 0;
    // Two templates share the ID 8; the one in the lower slot is visited, hence the height of 11.
    EXPECT_TRUE(db.visitTemplate(8, [&](const Template& t) { height = t.Height; }));
    EXPECT_EQ(height, 11);

    // Removed templates stay in their slots beyond the count; they are gone all the same.
    ASSERT_TRUE(db.removeTemplate(2));
    ASSERT_TRUE(db.removeTemplate(1));
    bool called = false;
    EXPECT_FALSE(db.visitTemplate(8, [&](const Template&) { called = true; }));
    EXPECT_FALSE(db.visitTemplate(99, [&](const Template&) { called = true; }));
    EXPECT_FALSE(called);
}

TEST(DatabaseTest, TemplateListIsBoundedAndEditable)
{
    Database db;
    std::vector<Template> templates;
    for (int i = 0; i < 3; ++i) {
        templates.push_back(makeTemplate(10 + i, 1000));
    }
    db.setTemplates(templates);
    EXPECT_EQ(db.getTemplate(11).ID, 11);
    try {
        db.getTemplate(99);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid template ID.");
    }

    // One more than the 32 templates a database accepts.
    const std::vector<Template> tooMany(33);
    EXPECT_THROW(db.setTemplates(tooMany), Exception);
    std::vector<Template> tooManyContours(1);
    tooManyContours[0].InnerContourCount = 101;
    EXPECT_THROW(db.setTemplates(tooManyContours), Exception);
    tooManyContours[0].InnerContourCount = -1;
    EXPECT_THROW(db.setTemplates(tooManyContours), Exception);
    // The three refused lists have left the earlier one in place.
    EXPECT_EQ(db.templateCount(), 3);
    EXPECT_NO_THROW(db.setTemplates(std::vector<Template>(32)));
    EXPECT_EQ(db.templateCount(), 32);
    db.setTemplates(templates);

    // Valid indices run from 0 to the count less one, so 3 is just outside a list of three.
    EXPECT_FALSE(db.removeTemplate(3));
    EXPECT_FALSE(db.removeTemplate(-1));
    EXPECT_TRUE(db.removeTemplate(0));
    ASSERT_EQ(db.templateCount(), 2);
    // The rest move down in order: removing slot 0 of 10, 11, 12 leaves 11 in front, not 12.
    EXPECT_EQ(db.templates()[0].ID, 11);
    EXPECT_TRUE(db.removeTemplate(1));
    ASSERT_EQ(db.templateCount(), 1);
    EXPECT_EQ(db.templates()[0].ID, 11);
}

TEST(DatabaseTest, ChangingTheComparatorNotifiesTheAnalyzer)
{
    Database db;
    Notifications notifications;
    db.addListener(&notifications);
    EXPECT_NE(dynamic_cast<const AdvancedComparator*>(&db.comparator()), nullptr);

    db.setConfig(configWith("Outer contours", Transform::Identity));
    // One notification for one change, already delivered when setConfig returns.
    EXPECT_EQ(notifications.count, 1);
    EXPECT_FALSE(notifications.advanced);
    EXPECT_NE(dynamic_cast<const StereoComparator*>(&db.comparator()), nullptr);
    EXPECT_EQ(db.getConfig().implementation->name(), "Outer contours");

    // Same comparator: no replacement, parameters kept.
    StereoComparator parameters;
    parameters.MaxError = 77;
    db.setComparatorConfig(parameters);
    // Names the comparator already in use and changes just the transform. Replacing the comparator
    // here would reset MaxError from 77 to its default.
    db.setConfig(configWith("Outer contours", QuarterTurn));
    EXPECT_EQ(notifications.count, 1);
    EXPECT_EQ(dynamic_cast<const StereoComparator&>(db.comparator()).MaxError, 77);
    EXPECT_EQ(db.getConfig().transform.CombinedMatrix, QuarterTurn);

    // Parameters of the other comparator are ignored.
    db.setComparatorConfig(AdvancedComparator{});
    EXPECT_EQ(dynamic_cast<const StereoComparator&>(db.comparator()).MaxError, 77);

    db.setConfig(configWith("Outer and inner contours", Transform::Identity));
    EXPECT_EQ(notifications.count, 2);
    EXPECT_TRUE(notifications.advanced);

    DatabaseConfig broken;
    // Refused with an exception, and the configuration in force stays, as the name check below
    // shows.
    broken.implementation = nullptr;
    EXPECT_THROW(db.setConfig(broken), Exception);
    EXPECT_EQ(db.getConfig().implementation->name(), "Outer and inner contours");
    // The listener is destroyed before the database, so it is taken out first.
    db.removeListener(&notifications);
}

TEST(DatabaseTest, CopiesKeepTheComparatorTypeAndParameters)
{
    Database db;
    db.setConfig(configWith("Outer contours", QuarterTurn));
    StereoComparator parameters;
    // Differs from the default, so a copy that merely created a new comparator of the same type
    // would be noticed.
    parameters.MaxError = 4242;
    db.setComparatorConfig(parameters);
    db.setTemplates(std::vector<Template>{makeTemplate(5, 1000), makeTemplate(6, 900)});

    const Database copy(db);
    EXPECT_EQ(copy.getConfig().implementation->name(), "Outer contours");
    EXPECT_EQ(copy.getConfig().transform.CombinedMatrix, QuarterTurn);
    ASSERT_NE(dynamic_cast<const StereoComparator*>(&copy.comparator()), nullptr);
    EXPECT_EQ(dynamic_cast<const StereoComparator&>(copy.comparator()).MaxError, 4242);
    ASSERT_EQ(copy.templateCount(), 2);
    EXPECT_EQ(copy.templates()[1].ID, 6);
    EXPECT_EQ(copy.matchings().count, 0);

    Database assigned;
    // The target starts with an advanced comparator, so assignment has to replace the type as well
    // as the parameters. The cast to a reference throws if it did not.
    assigned = db;
    EXPECT_EQ(dynamic_cast<const StereoComparator&>(assigned.comparator()).MaxError, 4242);
    EXPECT_EQ(assigned.templateCount(), 2);
}

TEST(DatabaseTest, WorldPositionBeyondTheResultRangeSaturatesAndWarns)
{
    Database db;
    // A scale of 64000 sends x = 0.5 far beyond the 32-bit Q21 range.
    db.setConfig(configWith("Outer and inner contours", {2097152000, 0, 0, 32768, 0, 0}));
    auto frame = std::make_unique<analysis::Frame>();
    frame->ObjectCount = 2;
    frame->Objects[0] = makeObject(16384, 0, 1000);
    // The mirrored object covers the negative end of the range.
    frame->Objects[1] = makeObject(-16384, 0, 1000);
    analysis::FrameEvent event;
    event.frame = frame.get();
    db.onFrameEvent(event);
    EXPECT_EQ(db.matchings().Matching[0].PositionX, INT32_MAX);
    EXPECT_EQ(db.matchings().Matching[1].PositionX, INT32_MIN);
    EXPECT_EQ(db.matchings().Matching[0].PositionY, 0);

    // The logger belongs to the whole process and may hold entries from other tests, so just the
    // newest one is examined.
    const auto snapshot = logging::Logging::singleton().getLogger("Database").snapshot();
    // Must stop the test if it fails, since calling back on an empty container is undefined.
    ASSERT_FALSE(snapshot.entries.empty());
    const logging::LogEntry& last = snapshot.entries.back();
    EXPECT_EQ(last.level, logging::WARNING);
    EXPECT_NE(last.text.find("saturated"), std::string::npos);
}

TEST(DatabaseTest, FrameEventMatchesEveryObjectAndPublishesTheMatchings)
{
    Database db;
    db.setTemplates(std::vector<Template>{makeTemplate(8, 1000)});
    BreakupEvents events;
    db.addListener(&events);

    auto frame = std::make_unique<analysis::Frame>();
    frame->ObjectCount = 2;
    frame->Objects[0] = makeObject(0, 0, 1000);
    // Matches neither way: it is 26000 from the direct shape and 5000 from the turned one at
    // -20000, and 5000^2 = 25000000 is still above the limit.
    frame->Objects[1] = makeObject(0, 0, -25000);
    const std::uint8_t counter = 7;
    analysis::FrameEvent event;
    event.frame = frame.get();
    event.overrideCounter = &counter;
    db.onFrameEvent(event);

    ASSERT_EQ(events.count, 1);
    EXPECT_EQ(events.last.source, &db);
    EXPECT_EQ(events.last.frame, frame.get());
    EXPECT_EQ(events.last.overrideCounter, &counter);
    // The event points to the database's own matchings, not to a copy, so the next frame event
    // changes what a listener sees through it.
    ASSERT_EQ(events.last.matchings, &db.matchings());
    EXPECT_EQ(db.matchings().count, 2);
    EXPECT_EQ(db.matchings().Matching[0].TemplateID, 8);
    EXPECT_EQ(db.matchings().Matching[1].TemplateID, -1);

    const std::int64_t first = db.matchings().ElapsedTime;
    // The same frame is sent again, marked as analyzed once more. Its elapsed time must not fall
    // below that of the first run, and the listeners are notified again.
    frame->ReAnalyzed = true;
    db.onFrameEvent(event);
    EXPECT_GE(db.matchings().ElapsedTime, first);
    EXPECT_EQ(events.count, 2);
    db.removeListener(&events);
}

} // namespace
} // namespace quorva::database
