// The 8-bit plane primitives: minimum and maximum and copy over a region of a larger plane, and
// the refusal of regions that cannot be walked.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ipp/Ipp.h"

namespace {

// A 6 x 4 plane whose inner 3 x 2 region (from column 1, row 1) holds 40..90; the border holds
// 0 and 255, which a region walk must never see.
std::vector<std::uint8_t> framedPlane()
{
    std::vector<std::uint8_t> plane(24, 0);
    plane[0] = 255;
    plane[23] = 255;
    const std::array<std::uint8_t, 6> inner{70, 40, 90, 55, 80, 60};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Shifts the inner block by one row and one column: its first value lands at index 7
            // and its last, x 2 and y 1, at 2 * 6 + 2 + 1 = 15.
            plane[static_cast<std::size_t>((y + 1) * 6 + x + 1)] =
                inner[static_cast<std::size_t>(y * 3 + x)];
        }
    }
    return plane;
}

} // namespace

TEST(IppTest, MinMaxOfARegionSeesOnlyTheRegion)
{
    const auto plane = framedPlane();
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    // Index 7 is row 1, column 1. The step stays 6, the row length of the whole plane, so the walk
    // reads indexes 7 to 9 and 13 to 15 and skips the border between them.
    ASSERT_EQ(ipp::minMax8u(plane.data() + 7, 6, {3, 2}, low, high), ipp::Status::NoError);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 90);
    ASSERT_EQ(ipp::minMax8u(plane.data(), 6, {6, 4}, low, high), ipp::Status::NoError);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
}

TEST(IppTest, CopyIntoScratchPlaneKeepsRowsApart)
{
    const auto plane = framedPlane();
    ipp::Plane8u scratch(3, 2);
    // The rows of the scratch plane lie back to back here, which the flat read of six bytes below
    // depends on.
    ASSERT_EQ(scratch.step(), 3);
    ASSERT_EQ(ipp::copy8u(plane.data() + 7, 6, scratch.data(), scratch.step(), scratch.size()),
              ipp::Status::NoError);
    const std::vector<std::uint8_t> copied(scratch.data(), scratch.data() + 6);
    EXPECT_EQ(copied, (std::vector<std::uint8_t>{70, 40, 90, 55, 80, 60}));
}

TEST(IppTest, UnwalkableRegionsAreRefusedAndTouchNothing)
{
    const auto plane = framedPlane();
    struct Case {
        const char* name;
        const std::uint8_t* source;
        int step;
        ipp::Size size;
        ipp::Status status;
    };
    // Each row breaks one condition and keeps the others valid, so the expected status has a
    // single cause; a step of 2 cannot hold a row of 3.
    const Case cases[] = {
        {"null source", nullptr, 6, {3, 2}, ipp::Status::NullPointer},
        {"empty width", plane.data(), 6, {0, 2}, ipp::Status::BadSize},
        {"negative height", plane.data(), 6, {3, -1}, ipp::Status::BadSize},
        {"step shorter than a row", plane.data(), 2, {3, 2}, ipp::Status::BadStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither 7 nor 9 occurs in the plane, so a result written before the refusal would show.
        std::uint8_t low = 7;
        std::uint8_t high = 9;
        EXPECT_EQ(ipp::minMax8u(c.source, c.step, c.size, low, high), c.status);
        EXPECT_EQ(low, 7);
        EXPECT_EQ(high, 9);
        std::array<std::uint8_t, 6> target{1, 1, 1, 1, 1, 1};
        EXPECT_EQ(ipp::copy8u(c.source, c.step, target.data(), 3, c.size), c.status);
        EXPECT_EQ(target, (std::array<std::uint8_t, 6>{1, 1, 1, 1, 1, 1}));
    }
    // A zero width is enough for the plane to have no buffer, whatever its height.
    ipp::Plane8u none(0, 5);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(none.size().width, 0);
}
