// The arithmetic of the camera view: the colour-range copy of an image region and the region of
// interest's normalisation, hover test and edge drag.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "configclient/tasks/camera/ImageRegion.h"
#include "configclient/tasks/camera/RoiGeometry.h"
#include "vision/image/Image.h"

namespace {

using dolvane::tasks::camera::copyImageRegion;
using quorva::analysis::RegionOfInterest;
using quorva::image::Image;
namespace camera = dolvane::tasks::camera;

// Byte (channel c, x, y) of a test image: unique enough to show any misplaced copy.
std::uint8_t pattern(int c, int x, int y)
{
    // The sum is cut to 8 bits, so values wrap: channel 2 at x 5, y 4 gives 178 + 35 + 52 = 265,
    // stored as 9. The different factors make a shift by one pixel, row or channel change the
    // value.
    return static_cast<std::uint8_t>(c * 89 + x * 7 + y * 13);
}

// Planar images hold one whole channel after the other, the others keep the channels of a pixel
// together. In a 40 by 20 image with three channels, channel 1 at x 2, y 1 is byte 800 + 40 + 2 =
// 842 when planar and (40 + 2) * 3 + 1 = 127 when interleaved. With one channel both formulas
// agree, so grey needs no case of its own.
Image patternImage(std::int16_t w, std::int16_t h, std::uint8_t channels, std::int32_t format)
{
    Image image(w, h, channels, format,
                channels == 1 ? Image::ColourSpaceGrey : Image::ColourSpaceRgb);
    for (int c = 0; c < channels; ++c) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::size_t i = format == Image::FormatPlanar
                                          ? static_cast<std::size_t>(c * w * h + y * w + x)
                                          : static_cast<std::size_t>((y * w + x) * channels + c);
                image.data()[i] = pattern(c, x, y);
            }
        }
    }
    return image;
}

// Uses the same layout rules as patternImage() but takes the size from the image itself, so it
// also reads a cropped copy, whose rows are shorter than those of the source.
std::uint8_t byteAt(const Image& image, int c, int x, int y)
{
    const int w = image.width();
    const int h = image.height();
    const std::size_t i = image.format() == Image::FormatPlanar
                              ? static_cast<std::size_t>(c * w * h + y * w + x)
                              : static_cast<std::size_t>((y * w + x) * image.channels() + c);
    return image.data()[i];
}

struct CopyRow {
    std::string name;
    std::uint8_t channels;
    std::int32_t format;
    std::int32_t x, y, width, height;
    // Expected region after clamping (width 0: empty result).
    int ex, ey, ew, eh;
};

TEST(CopyImageRegion, CopiesTheClampedRegionOfEveryLayout)
{
    // The source is 40 by 20. A negative corner shortens the region instead of moving it: x -5
    // with width 10 leaves columns 0 to 4, so width 5. In the "huge size" row x + width does not
    // fit in 32 bits, so the clamping must not wrap; one pixel remains at the corner.
    const std::vector<CopyRow> rows = {
        {"planar inside", 3, Image::FormatPlanar, 5, 4, 10, 6, 5, 4, 10, 6},
        {"interleaved inside", 3, Image::FormatInterleaved, 5, 4, 10, 6, 5, 4, 10, 6},
        {"grey inside", 1, Image::FormatGrey, 5, 4, 10, 6, 5, 4, 10, 6},
        {"past right and bottom", 3, Image::FormatPlanar, 30, 15, 50, 50, 30, 15, 10, 5},
        {"negative corner", 1, Image::FormatGrey, -5, -3, 10, 8, 0, 0, 5, 5},
        {"interleaved negative corner", 3, Image::FormatInterleaved, -5, -3, 10, 8, 0, 0, 5, 5},
        {"whole image", 3, Image::FormatPlanar, 0, 0, 40, 20, 0, 0, 40, 20},
        {"outside right", 1, Image::FormatGrey, 45, 2, 5, 5, 0, 0, 0, 0},
        {"outside above", 3, Image::FormatPlanar, 2, -30, 5, 5, 0, 0, 0, 0},
        {"zero width", 1, Image::FormatGrey, 2, 2, 0, 5, 0, 0, 0, 0},
        {"huge size", 1, Image::FormatGrey, 39, 19, 2147483647, 2147483647, 39, 19, 1, 1},
    };
    for (const CopyRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Image source = patternImage(40, 20, row.channels, row.format);
        // The target starts with a size of its own that no row expects, so an unchanged target
        // fails. For regions outside the image the old 3 by 3 content has to give way to an empty
        // image.
        Image target(3, 3, 1, Image::FormatGrey, Image::ColourSpaceGrey, Image::Init::Cleared);
        copyImageRegion(source, row.x, row.y, row.width, row.height, target);
        ASSERT_EQ(target.width(), row.ew);
        ASSERT_EQ(target.height(), row.ew == 0 ? 0 : row.eh);
        if (row.ew == 0) {
            continue;
        }
        EXPECT_TRUE(target.ownsData());
        EXPECT_EQ(target.channels(), source.channels());
        EXPECT_EQ(target.format(), source.format());
        EXPECT_EQ(target.colourSpace(), source.colourSpace());
        for (int c = 0; c < row.channels; ++c) {
            for (int y = 0; y < row.eh; ++y) {
                for (int x = 0; x < row.ew; ++x) {
                    // Target pixel (0, 0) has to hold the source pixel at the clamped corner,
                    // hence the added ex and ey. The assertion leaves the test at the first wrong
                    // byte, which avoids a message for each one that follows.
                    ASSERT_EQ(byteAt(target, c, x, y), pattern(c, row.ex + x, row.ey + y))
                        << "channel " << c << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(CopyImageRegion, EmptySourceGivesEmptyTarget)
{
    Image target(8, 8);
    copyImageRegion(Image(), 0, 0, 5, 5, target);
    EXPECT_EQ(target.width(), 0);
    EXPECT_EQ(target.height(), 0);
}

// The target wraps 25 foreign bytes and already has the 5 by 5 size of the result, so reusing its
// buffer would be tempting. The copy has to allocate memory of its own and leave the 0xAB bytes as
// they are. Byte 6 is row 1, column 1 at width 5, which is 7 + 13 = 20.
TEST(CopyImageRegion, NeverWritesIntoBorrowedMemory)
{
    std::vector<std::uint8_t> borrowed(25, 0xAB);
    Image target(borrowed.data(), 5, 5);
    copyImageRegion(patternImage(40, 20, 1, Image::FormatGrey), 0, 0, 5, 5, target);
    EXPECT_TRUE(target.ownsData());
    EXPECT_EQ(std::vector<std::uint8_t>(25, 0xAB), borrowed);
    EXPECT_EQ(target.data()[6], pattern(0, 1, 1));
}

TEST(RoiGeometry, NormalizeRoi)
{
    struct Row {
        std::string name;
        std::int32_t x, y, w, h;
        RegionOfInterest expected;
    };
    // A negative size is flipped first: x 100 with width -30 becomes x 70, width 30. Then the part
    // below zero is cut: y 20 with height -50 flips to y -30, height 50, and 20 rows remain from y
    // 0. Sizes above the 16-bit maximum stop at 32767, while the far edge may lie beyond it, as
    // 30000 + 30000 does.
    const std::vector<Row> rows = {
        {"positive stays", 10, 20, 30, 40, {10, 20, 30, 40}},
        {"negative width flips", 100, 20, -30, 40, {70, 20, 30, 40}},
        {"negative height flips", 10, 100, 30, -40, {10, 60, 30, 40}},
        {"cut at the left", -10, 20, 30, 40, {0, 20, 20, 40}},
        {"flip then cut at the top", 10, 20, 30, -50, {10, 0, 30, 20}},
        {"right side not limited", 600, 400, 200, 200, {600, 400, 200, 200}},
        {"saturates instead of wrapping", 30000, 0, 30000, 10, {30000, 0, 30000, 10}},
        {"beyond int16", 0, 0, 70000, 10, {0, 0, 32767, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RegionOfInterest roi = camera::normalizeRoi(row.x, row.y, row.w, row.h);
        EXPECT_EQ(roi.X, row.expected.X);
        EXPECT_EQ(roi.Y, row.expected.Y);
        EXPECT_EQ(roi.Width, row.expected.Width);
        EXPECT_EQ(roi.Height, row.expected.Height);
    }
}

// Both directions have to exceed 100 pixels, and exactly 100 is not enough. The distance counts
// without its sign, so the drag from 300 to 199, which is 101 pixels, passes as well.
TEST(RoiGeometry, NewRegionMustBeDraggedMoreThan100Pixels)
{
    EXPECT_FALSE(camera::isRoiLargeEnough(QPoint(0, 0), QPoint(100, 200)));
    EXPECT_FALSE(camera::isRoiLargeEnough(QPoint(0, 0), QPoint(200, 100)));
    EXPECT_TRUE(camera::isRoiLargeEnough(QPoint(0, 0), QPoint(101, 101)));
    EXPECT_TRUE(camera::isRoiLargeEnough(QPoint(300, 300), QPoint(199, 199)));
}

TEST(RoiGeometry, RegionFromDragInBothDirectionsIsPositive)
{
    // The expected sizes count both end pixels before scaling: from 100 to 300 are 201 view
    // pixels, times 2.0 gives 402.
    const RegionOfInterest forward = camera::regionFromDrag(QPoint(100, 50), QPoint(300, 250), 2.0);
    EXPECT_EQ(forward.X, 200);
    EXPECT_EQ(forward.Y, 100);
    EXPECT_EQ(forward.Width, 402);
    EXPECT_EQ(forward.Height, 402);
    const RegionOfInterest backward =
        camera::regionFromDrag(QPoint(300, 250), QPoint(100, 50), 2.0);
    EXPECT_GT(backward.Width, 0);
    EXPECT_GT(backward.Height, 0);
    // Dragging backwards gives a width of 100 - 300 + 1 = -199 view pixels, scaled -398, and
    // flipping moves the left edge to 600 - 398 = 202. The result is therefore not the mirror
    // image of the forward drag, which starts at 200.
    EXPECT_EQ(backward.X, 202);
    // A drag ending left of the image area is cut at x = 0.
    const RegionOfInterest cut = camera::regionFromDrag(QPoint(150, 50), QPoint(-20, 250), 1.0);
    EXPECT_EQ(cut.X, 0);
    EXPECT_EQ(cut.Width, 150);
}

// Edges are bits that add up: 1 top, 2 right, 4 bottom, 8 left, so the top-left corner is 9. An
// edge is hit up to 3 pixels away and not at 4. The thin region has its edges at 100 and 106, so y
// 103 touches both and gives 5, a pair without a resize direction and thus the plain arrow.
TEST(RoiGeometry, HoveredEdgesAndTheirCursor)
{
    const RegionOfInterest roi{100, 100, 300, 200};
    const RegionOfInterest thin{100, 100, 300, 6};
    struct Row {
        std::string name;
        RegionOfInterest roi;
        int px, py;
        int edges;
        Qt::CursorShape cursor;
    };
    const std::vector<Row> rows = {
        {"3 pixels below the top", roi, 250, 103, 1, Qt::SizeVerCursor},
        {"4 pixels below the top", roi, 250, 104, 0, Qt::ArrowCursor},
        {"level with the top, beyond its x range", roi, 450, 100, 0, Qt::ArrowCursor},
        {"bottom", roi, 250, 298, 4, Qt::SizeVerCursor},
        {"left", roi, 97, 200, 8, Qt::SizeHorCursor},
        {"right", roi, 402, 200, 2, Qt::SizeHorCursor},
        {"top-left corner", roi, 100, 100, 9, Qt::SizeFDiagCursor},
        {"bottom-right corner", roi, 400, 300, 6, Qt::SizeFDiagCursor},
        {"top-right corner", roi, 400, 100, 3, Qt::SizeBDiagCursor},
        {"bottom-left corner", roi, 100, 300, 12, Qt::SizeBDiagCursor},
        {"thin region: top and bottom", thin, 250, 103, 5, Qt::ArrowCursor},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int edges = camera::hoveredEdgesAt(row.roi, row.px, row.py);
        EXPECT_EQ(edges, row.edges);
        EXPECT_EQ(camera::edgeCursor(edges), row.cursor);
    }
}

// The edge opposite the dragged one stays in place, and at least 100 pixels remain between them.
// With the bottom at 300, a top dragged to 400 stops at 200; with the right side at 400, a left
// side dragged to 450 stops at 300. Combinations that are neither one edge nor a corner, such as 5
// and 7, change nothing, and neither does a scale of 0.
TEST(RoiGeometry, EdgeDragKeepsMinimumSize)
{
    const RegionOfInterest roi{100, 100, 300, 200};
    struct Row {
        std::string name;
        int edges;
        QPoint p;
        double s;
        RegionOfInterest expected;
    };
    const std::vector<Row> rows = {
        {"top up", 1, {250, 50}, 1.0, {100, 50, 300, 250}},
        {"top past the bottom stops 100 above it", 1, {250, 400}, 1.0, {100, 200, 300, 100}},
        {"right out", 2, {500, 200}, 1.0, {100, 100, 400, 200}},
        {"left past the right", 8, {450, 200}, 1.0, {300, 100, 100, 200}},
        {"bottom-right corner", 6, {450, 350}, 1.0, {100, 100, 350, 250}},
        {"top and bottom together move nothing", 5, {250, 20}, 1.0, {100, 100, 300, 200}},
        {"three edges move nothing", 7, {250, 20}, 1.0, {100, 100, 300, 200}},
        // View half the image size: the view point 25 is image pixel 50.
        {"scaled top", 1, {125, 25}, 2.0, {100, 50, 300, 250}},
        {"unknown scale keeps the region", 1, {125, 25}, 0.0, {100, 100, 300, 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RegionOfInterest r = camera::dragEdges(roi, row.edges, row.p, row.s);
        EXPECT_EQ(r.X, row.expected.X);
        EXPECT_EQ(r.Y, row.expected.Y);
        EXPECT_EQ(r.Width, row.expected.Width);
        EXPECT_EQ(r.Height, row.expected.Height);
    }
}

} // namespace
