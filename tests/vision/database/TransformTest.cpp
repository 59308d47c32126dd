/*
 * Checks how image points are mapped to world points in fixed point, how results outside 32 bits
 * are clamped, which angle a matrix yields and what a default transform holds. Points are Q30,
 * matrix entries Q15 and results Q21, so a product is shifted right by 30 + 15 - 21 = 24 bits.
 */
#include "vision/database/Database.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "vision/util/FixedPoint.h"

namespace quorva::database {
namespace {

// 1.0 in Q30.
constexpr std::int64_t Q30 = 1073741824;

TEST(TransformTest, MatricesMapImagePointsToExpectedQ21)
{
    struct Row {
        const char* name;
        Transform::Matrix matrix;
        std::int32_t x;
        std::int32_t y;
    };
    // The image point (0.5, -0.25).
    const Row rows[] = {
        {"identity", {32768, 0, 0, 32768, 0, 0}, 1048576, -524288},
        // x' = -Y, y' = X
        {"quarter turn", {0, -32768, 32768, 0, 0, 0}, 524288, 1048576},
        // x' = 2X + 1, y' = 0.5Y - 0.5
        {"scale and offset", {65536, 0, 0, 16384, 32768, -16384}, 4194304, -1310720},
        // x' = -X
        {"mirror", {-32768, 0, 0, 32768, 0, 0}, -1048576, -524288},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::int32_t x = 0;
        std::int32_t y = 0;
        // In the scale and offset row x is 2 * 0.5 + 1 = 2, or 4194304 in Q21, and y is 0.5 *
        // -0.25 - 0.5 = -0.625, or -1310720.
        EXPECT_TRUE(Database::transformPoint(Q30 / 2, -Q30 / 4, row.matrix, x, y));
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
}

TEST(TransformTest, OutOfRangeResultsSaturate)
{
    struct Row {
        const char* name;
        Transform::Matrix matrix;
        std::int64_t X;
        std::int32_t x;
    };
    const Row rows[] = {
        // 2^31 * 2^30 >> 24 does not fit 32 bits.
        {"large factor", {2147483647, 0, 0, 32768, 0, 0}, Q30, INT32_MAX},
        {"large negative factor", {-2147483647, 0, 0, 32768, 0, 0}, Q30, INT32_MIN},
        {"large offset", {32768, 0, 0, 32768, 2147483647, 0}, 0, INT32_MAX},
        // Products beyond 64 bits.
        {"huge input", {2147483647, 2147483647, 0, 32768, 0, 0}, INT64_MAX / 4, INT32_MAX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::int32_t x = 0;
        std::int32_t y = 0;
        // In the first three rows y fits, so one coordinate out of range is enough for false. The
        // offset row overflows without a product: Q15 to Q21 multiplies the offset by 64.
        EXPECT_FALSE(Database::transformPoint(row.X, row.X, row.matrix, x, y));
        EXPECT_EQ(x, row.x);
    }
}

TEST(TransformTest, AngleOfTheCombinedMatrix)
{
    EXPECT_EQ(Database::transformAngle(Transform::Identity), 0);
    // The angle follows atan2(m1, m0), so this matrix gives minus a quarter turn.
    EXPECT_EQ(Database::transformAngle({0, -32768, 32768, 0, 0, 0}),
              util::toQ15(-1.5707963267948966));
    // A half turn is reported as plus pi, not minus pi.
    EXPECT_EQ(Database::transformAngle({-32768, 0, 0, -32768, 0, 0}),
              util::toQ15(3.1415927410125732));
}

TEST(TransformTest, DefaultsAreTheIdentity)
{
    const Transform t;
    EXPECT_EQ(t.BaseMatrix, Transform::Identity);
    EXPECT_EQ(t.CombinedMatrix, Transform::Identity);
    EXPECT_EQ(t.ScaleX, 32768);
    EXPECT_EQ(t.ScaleY, 32768);
    EXPECT_EQ(t.OffsetX, 0);
    EXPECT_EQ(t.OffsetY, 0);
    EXPECT_EQ(t.Rotation, 0);
    EXPECT_FALSE(t.FlipAxes);
    EXPECT_FALSE(t.RotateFirst);
}

} // namespace
} // namespace quorva::database
