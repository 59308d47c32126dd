/*
 * Exercises the helpers that look up objects in a frame, measure and rebuild outlines, and the
 * copying and trimming of template databases. Frames are filled by hand with slots beyond
 * ObjectCount, so a helper that reads too far gives a visibly wrong answer. Outline tests use
 * coordinates whose radii and distances are known in advance. The database tests write a source,
 * copy or shorten it, and read the result back through its public calls.
 */
#include "client/analysis/FrameHelpers.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vision/database/ComparatorFactory.h"
#include "vision/database/Database.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/util/FixedPoint.h"

namespace {

using namespace quorva::analysis;
using quorva::util::packPoint;
using quorva::util::pointX;
using quorva::util::pointY;

// Five corners, the last repeating the first, so the outline is closed. The centre and half side
// must keep cx ± half and cy ± half within 16 bits, because the casts would wrap a larger sum.
Polygon square(std::int16_t cx, std::int16_t cy, std::int16_t half)
{
    Polygon polygon(5);
    const int xs[5] = {-1, 1, 1, -1, -1};
    const int ys[5] = {-1, -1, 1, 1, -1};
    for (int i = 0; i < 5; ++i) {
        polygon.points[i] = packPoint(static_cast<std::int16_t>(cx + xs[i] * half),
                                      static_cast<std::int16_t>(cy + ys[i] * half));
    }
    polygon.update();
    return polygon;
}

TEST(FrameHelpersTest, FindObjectLooksAtUsedObjectsAndNeverMatchesMinusOne)
{
    auto frame = std::make_unique<Frame>();
    frame->ObjectCount = 3;
    frame->Objects[0].ID = -1;
    frame->Objects[1].ID = 5;
    frame->Objects[2].ID = 5;
    frame->Objects[3].ID = 9; // stale slot
    struct Row {
        std::int32_t id;
        const FrameObject* expected;
    };
    // ID -1 finds nothing although slot 0 holds it, a duplicate ID yields the lowest slot, and 9
    // is not found because its slot lies at index 3 with ObjectCount 3. ID 4 is simply absent.
    const Row rows[] = {{-1, nullptr}, {5, &frame->Objects[1]}, {9, nullptr}, {4, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(findObject(static_cast<const Frame&>(*frame), row.id), row.expected);
    }
}

TEST(FrameHelpersTest, ObjectAtPrefersTheLaterOfNestedOutlines)
{
    auto frame = std::make_unique<Frame>();
    frame->ObjectCount = 2;
    frame->Objects[0].Polygon = square(0, 0, 4000);
    frame->Objects[1].Polygon = square(500, 500, 1000);
    frame->Objects[2].Polygon = square(-3000, -3000, 500); // beyond ObjectCount
    // Point (600, 600) lies in both squares, as the second spans -500 to 1500, and the later one
    // wins. Point (-3000, -3000) is inside the unused third square too, but has to give object 0.
    // Nothing covers x = 6000, so the answer is null.
    EXPECT_EQ(objectAt(*frame, packPoint(600, 600)), &frame->Objects[1]);
    EXPECT_EQ(objectAt(*frame, packPoint(-2000, 3000)), &frame->Objects[0]);
    EXPECT_EQ(objectAt(*frame, packPoint(-3000, -3000)), &frame->Objects[0]);
    EXPECT_EQ(objectAt(*frame, packPoint(6000, 0)), nullptr);
}

TEST(FrameHelpersTest, MaxSquaredRadiusIsSixtyFourBitAndAtLeastOne)
{
    Polygon corner(2);
    // 32768² + 32768² = 2³¹, one more than a signed 32-bit integer can hold, so the sum has to be
    // made in 64 bits. The empty polygon gives 1 instead of 0, which keeps the result usable as a
    // divisor.
    corner.points[0] = packPoint(-32768, -32768);
    corner.points[1] = packPoint(3, 4);
    EXPECT_EQ(maxSquaredRadius(corner), std::int64_t{1} << 31);
    EXPECT_EQ(maxSquaredRadius(Polygon()), 1);
    Polygon small(1);
    small.points[0] = packPoint(3, 4);
    EXPECT_EQ(maxSquaredRadius(small), 25);
}

TEST(FrameHelpersTest, DescriptorWithoutLengthGivesThreePoints)
{
    FourierDescriptor descriptor;
    Polygon outline;
    fourierDescriptorOutline(descriptor, -1, outline);
    EXPECT_EQ(outline.count, 3);
    EXPECT_TRUE(outline.owns());
}

// Order +1 alone draws a circle around order 0; a coefficient of order +2 bends it unless
// only the three lowest orders are used.
TEST(FrameHelpersTest, ThreeOrdersDrawOnlyTheBaseEllipse)
{
    FourierDescriptor descriptor;
    descriptor.PolygonLength = 4 * 32768; // 200 points
    // Index 7 holds order 0, the centre (2000, -1000). Index 8 is order +1 with radius 8000, and
    // index 9 is order +2, which pushes points up to 3000 away from that circle.
    descriptor.coefficients[7] = quorva::util::packComplex(2000, -1000);
    descriptor.coefficients[8] = quorva::util::packComplex(8000, 0);
    descriptor.coefficients[9] = quorva::util::packComplex(3000, 0);
    struct Row {
        std::int32_t orders;
        bool circle;
    };
    // An order count of 4 draws the same circle as 3, so the even count does not bring in order
    // +2. Both -1 and 15 do include it.
    for (const Row row : {Row{3, true}, Row{4, true}, Row{-1, false}, Row{15, false}}) {
        SCOPED_TRACE(row.orders);
        Polygon outline;
        fourierDescriptorOutline(descriptor, row.orders, outline);
        ASSERT_EQ(outline.count, 200);
        double worst = 0.0;
        for (std::int32_t i = 0; i < outline.count; ++i) {
            // Points are stored relative to Position, so the two are added before measuring
            // against the absolute centre.
            const PackedPoint absolute = packPoint(
                static_cast<std::int16_t>(pointX(outline.points[i]) + pointX(outline.Position)),
                static_cast<std::int16_t>(pointY(outline.points[i]) + pointY(outline.Position)));
            const double dx = pointX(absolute) - 2000.0;
            const double dy = pointY(absolute) + 1000.0;
            // Keeps the largest deviation from radius 8000 over the whole outline, so one stray
            // point is enough to fail the circle rows.
            worst = std::max(worst, std::abs(std::hypot(dx, dy) - 8000.0));
        }
        if (row.circle) {
            EXPECT_LT(worst, 4.0); // rounding of the points and of the centre
        } else {
            EXPECT_GT(worst, 1000.0);
        }
        // The rebuilt outline is closed as well: its last point equals its first.
        EXPECT_EQ(outline.points[0], outline.points[outline.count - 1]);
    }
}

TEST(FrameHelpersTest, DatabaseCopiesKeepTheComparatorKindAndItsParameters)
{
    namespace db = quorva::database;
    const auto& factory = db::ComparatorFactory::singleton();
    for (const char* name :
         {db::ComparatorFactory::AdvancedName, db::ComparatorFactory::StereoName}) {
        SCOPED_TRACE(name);
        db::Database source;
        db::DatabaseConfig config;
        // The implementation is chosen first and the parameters of the matching comparator follow,
        // so kind and parameters agree in the source.
        config.implementation = factory.find(name);
        source.setConfig(config);
        db::comparators::AdvancedComparator advanced;
        advanced.MaxError = 123;
        advanced.CompareDistances = false;
        db::comparators::StereoComparator stereo;
        stereo.MaxError = 456;
        const bool isStereo = std::string(name) == db::ComparatorFactory::StereoName;
        if (isStereo) {
            source.setComparatorConfig(stereo);
        } else {
            source.setComparatorConfig(advanced);
        }
        std::vector<db::Template> templates(3);
        for (int i = 0; i < 3; ++i) {
            templates[static_cast<std::size_t>(i)].ID = 10 + i;
        }
        source.setTemplates(templates);

        db::Database constructed(source);
        db::Database assigned;
        assigned = source;
        // Copy construction and assignment are separate code paths, so both copies go through the
        // same checks.
        for (const db::Database* copy : {&constructed, &assigned}) {
            EXPECT_EQ(copy->getConfig().implementation, config.implementation);
            EXPECT_EQ(copy->templateCount(), 3);
            const auto comparator = copy->comparatorCopy();
            if (isStereo) {
                const auto* p =
                    dynamic_cast<const db::comparators::StereoComparator*>(comparator.get());
                // The cast gives null when the copy holds another comparator kind, and the
                // assertion stops the test before the pointer is used.
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->MaxError, 456);
            } else {
                const auto* p =
                    dynamic_cast<const db::comparators::AdvancedComparator*>(comparator.get());
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(p->MaxError, 123);
                EXPECT_FALSE(p->CompareDistances);
            }
        }
    }
}

TEST(FrameHelpersTest, RemoveTemplateStaysInsideTheSlots)
{
    namespace db = quorva::database;
    db::Database database;
    std::vector<db::Template> full(db::Database::MaxTemplates);
    for (std::size_t i = 0; i < full.size(); ++i) {
        full[i].ID = static_cast<std::int32_t>(i);
    }
    // The full database has 32 templates, so index 32 is just past the end and 31 is the last
    // valid one.
    database.setTemplates(full);
    EXPECT_FALSE(database.removeTemplate(32));
    EXPECT_FALSE(database.removeTemplate(-1));
    EXPECT_TRUE(database.removeTemplate(31));
    // Removing slot 0 after slot 31 leaves IDs 1 to 30 with their order kept.
    EXPECT_TRUE(database.removeTemplate(0));
    ASSERT_EQ(database.templateCount(), 30);
    const auto left = database.templates();
    EXPECT_EQ(left.front().ID, 1);
    EXPECT_EQ(left.back().ID, 30);
    // The argument is a slot index, not an ID: a template with ID 30 is still present, but 30
    // templates occupy slots 0 to 29.
    EXPECT_FALSE(database.removeTemplate(30));
}

} // namespace
