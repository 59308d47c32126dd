/*
 * Checks who owns an image's pixel buffer and when that buffer is replaced. An image built from
 * dimensions owns its bytes, while one built around a pointer borrows them until a copy, an
 * assignment or a resize to another size gives it a buffer of its own. The tests compare buffer
 * addresses to tell reuse from reallocation, and fill borrowed memory with a known value to see
 * whether it was written. Some writes exist to let the address sanitizer check the bounds.
 */
#include "vision/image/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "vision/image/ImageException.h"

namespace quorva::image {
namespace {

// Writes a distinct value into every byte so that a copy that drops or shifts bytes shows.
void fillPattern(Image& image)
{
    for (std::int32_t i = 0; i < image.sizeInBytes(); ++i) {
        // 7 and 256 share no factor, so values repeat only after 256 bytes, more than the images
        // filled here have. Byte 36 holds 255 and byte 37 wraps round to 6.
        image.data()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
}

bool samePixels(const Image& a, const Image& b)
{
    // Size and bytes are compared but not the shape: a 2x3 and a 3x2 image can count as equal, so
    // tests check the dimensions separately.
    if (a.sizeInBytes() != b.sizeInBytes()) {
        return false;
    }
    for (std::int32_t i = 0; i < a.sizeInBytes(); ++i) {
        if (a.data()[i] != b.data()[i]) {
            return false;
        }
    }
    return true;
}

TEST(ImageTest, DefaultImageIsEmptyGreyWithoutBuffer)
{
    const Image image;
    EXPECT_FALSE(image.hasData());
    EXPECT_FALSE(image.ownsData());
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_EQ(image.channels(), 1);
    EXPECT_EQ(image.format(), Image::FormatGrey);
    EXPECT_EQ(image.colourSpace(), Image::ColourSpaceGrey);
    EXPECT_EQ(image.sizeInBytes(), 0);
}

TEST(ImageTest, GreyVgaImageIsClearedWhenAsked)
{
    const Image image(Image::Init::Cleared);
    ASSERT_TRUE(image.ownsData());
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 480);
    EXPECT_EQ(image.channels(), 1);
    EXPECT_EQ(image.sizeInBytes(), 307200);
    for (std::int32_t i = 0; i < image.sizeInBytes(); ++i) {
        // ASSERT_ stops at the first byte that is not zero instead of reporting up to 307200
        // failures.
        ASSERT_EQ(image.data()[i], 0) << "byte " << i;
    }
}

TEST(ImageTest, CopyIsDeepAndOwned)
{
    Image source(5, 3, 3, Image::FormatInterleaved, Image::ColourSpaceHsv);
    fillPattern(source);

    Image copy(source);
    EXPECT_TRUE(copy.ownsData());
    EXPECT_NE(copy.data(), source.data());
    EXPECT_EQ(copy.width(), 5);
    EXPECT_EQ(copy.height(), 3);
    EXPECT_EQ(copy.channels(), 3);
    EXPECT_EQ(copy.format(), Image::FormatInterleaved);
    EXPECT_EQ(copy.colourSpace(), Image::ColourSpaceHsv);
    EXPECT_TRUE(samePixels(copy, source));

    // Changes one byte after the copy was made; the two stay equal only if they share memory.
    source.data()[0] = static_cast<std::uint8_t>(source.data()[0] + 1);
    EXPECT_FALSE(samePixels(copy, source)) << "copy shares the source's buffer";
}

TEST(ImageTest, AssignmentReplacesShapeAndPixelsAndOwns)
{
    std::vector<std::uint8_t> borrowed(4 * 4, 9);
    // The target starts on 16 borrowed bytes and the source needs 7 * 2 * 3 = 42, so the
    // assignment has to switch to a new buffer rather than write into the old one.
    Image target(borrowed.data(), 4, 4);
    Image source(7, 2, 3, Image::FormatPlanar, Image::ColourSpaceRgb);
    fillPattern(source);

    target = source;
    EXPECT_TRUE(target.ownsData());
    EXPECT_NE(target.data(), borrowed.data());
    EXPECT_EQ(target.width(), 7);
    EXPECT_EQ(target.height(), 2);
    EXPECT_EQ(target.channels(), 3);
    EXPECT_EQ(target.format(), Image::FormatPlanar);
    EXPECT_EQ(target.colourSpace(), Image::ColourSpaceRgb);
    EXPECT_TRUE(samePixels(target, source));
    for (const std::uint8_t b : borrowed) {
        EXPECT_EQ(b, 9) << "assignment wrote into borrowed memory";
    }

    Image& alias = target; // self-assignment through a reference keeps the pixels
    // The target owns its buffer by now, so releasing it before copying from itself would lose the
    // pixels.
    target = alias;
    EXPECT_TRUE(samePixels(target, source));
}

TEST(ImageTest, CopyOfEmptyImageOwnsEmptyBuffer)
{
    const Image empty;
    const Image copy(empty);
    // The copy differs from its source here: the source has no buffer, while the copy has one of
    // zero bytes.
    EXPECT_TRUE(copy.hasData());
    EXPECT_TRUE(copy.ownsData());
    EXPECT_EQ(copy.sizeInBytes(), 0);

    Image assigned(3, 3);
    assigned = empty;
    EXPECT_TRUE(assigned.ownsData());
    EXPECT_EQ(assigned.width(), 0);
    EXPECT_EQ(assigned.sizeInBytes(), 0);
}

TEST(ImageTest, ResizeToCurrentSizeKeepsBufferAndPixels)
{
    Image image(6, 4);
    fillPattern(image);
    const Image before(image);
    // The address is kept because equal pixels alone would not show whether the buffer was
    // reallocated.
    const std::uint8_t* buffer = image.data();

    image.resize(6, 4);
    EXPECT_EQ(image.data(), buffer);
    EXPECT_TRUE(samePixels(image, before));
}

TEST(ImageTest, ResizeToOtherSizeAllocatesOwnedBuffer)
{
    struct Row {
        const char* name;
        std::int16_t width;
        std::int16_t height;
    };
    // The start is 6 * 4 * 3 = 72 bytes, and the rows need 96, 90, 12 and 0. Each row differs from
    // the start, so smaller sizes are covered as well as larger ones.
    const std::array<Row, 4> rows{
        {{"wider", 8, 4}, {"taller", 6, 5}, {"smaller", 2, 2}, {"empty", 0, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Image image(6, 4, 3, Image::FormatInterleaved, Image::ColourSpaceRgb);
        image.resize(row.width, row.height);
        EXPECT_TRUE(image.ownsData());
        EXPECT_EQ(image.width(), row.width);
        EXPECT_EQ(image.height(), row.height);
        EXPECT_EQ(image.channels(), 3);
        EXPECT_EQ(image.format(), Image::FormatInterleaved);
        EXPECT_EQ(image.sizeInBytes(), row.width * row.height * 3);
        image.fill(1); // the whole new buffer must be writable (ASan checks the bound)
    }
}

TEST(ImageTest, ResizingBorrowedImageLeavesBorrowedMemoryUntouched)
{
    std::vector<std::uint8_t> borrowed(4 * 3, 42);
    Image image(borrowed.data(), 4, 3);
    EXPECT_FALSE(image.ownsData());
    EXPECT_EQ(image.data(), borrowed.data());

    image.resize(4, 3);
    EXPECT_EQ(image.data(), borrowed.data()) << "same size keeps the borrowed buffer";

    image.resize(5, 3);
    EXPECT_TRUE(image.ownsData());
    EXPECT_NE(image.data(), borrowed.data());
    // Writes after the switch to the new buffer; the borrowed bytes must still read 42.
    image.fill(0);
    for (const std::uint8_t b : borrowed) {
        EXPECT_EQ(b, 42);
    }
}

TEST(ImageTest, BorrowedImageIsNotFreedOnDestruction)
{
    std::vector<std::uint8_t> borrowed(2 * 2, 5);
    {
        // The block ends the image's life before the vector is read. The fill goes through to the
        // borrowed bytes, which is why 6 is expected below.
        Image image(borrowed.data(), 2, 2);
        image.fill(6);
    }
    // ASan would report a bad free of vector memory; the bytes stay readable and written.
    EXPECT_EQ(borrowed[3], 6);
}

TEST(ImageTest, ResizeWithNewChannelCountGetsBufferOfNewByteCount)
{
    // A reader takes a received header through this overload: the same width and height with
    // three channels instead of one must not reuse the one-channel buffer.
    Image image(4, 4);
    // The byte count grows from 16 to 4 * 4 * 3 = 48, so comparing width and height alone would
    // miss the change. Index 47 below is the last new byte.
    image.resize(4, 4, 3, Image::FormatInterleaved, Image::ColourSpaceRgb);
    EXPECT_EQ(image.channels(), 3);
    EXPECT_EQ(image.format(), Image::FormatInterleaved);
    EXPECT_EQ(image.colourSpace(), Image::ColourSpaceRgb);
    EXPECT_EQ(image.sizeInBytes(), 48);
    image.fill(7);
    EXPECT_EQ(image.data()[47], 7);
}

TEST(ImageTest, MoveTransfersBufferAndEmptiesSource)
{
    Image source(3, 2);
    fillPattern(source);
    const std::uint8_t* buffer = source.data();

    Image moved(std::move(source));
    // The same address shows that the buffer was handed over and not copied.
    EXPECT_EQ(moved.data(), buffer);
    EXPECT_TRUE(moved.ownsData());
    EXPECT_FALSE(source.hasData()); // NOLINT(bugprone-use-after-move): documented as empty
    EXPECT_EQ(source.sizeInBytes(), 0);
}

TEST(ImageTest, InvalidShapesAreRefused)
{
    EXPECT_THROW(Image(-1, 4), ImageException);
    EXPECT_THROW(Image(4, -1), ImageException);
    // A null pointer is refused when the shape needs bytes, but accepted below for 0 by 0.
    EXPECT_THROW(Image(nullptr, 2, 2), ImageException);
    // Each dimension fits 16 bits, but 32767 * 32767 * 3 = 3221028867 bytes exceeds a signed
    // 32-bit size.
    EXPECT_THROW(Image(32767, 32767, 3), ImageException);
    EXPECT_NO_THROW(Image(nullptr, 0, 0));

    Image image(2, 2);
    image.fill(3);
    // The shape must be checked before anything is changed, as the old width and pixels are still
    // expected after the exception.
    EXPECT_THROW(image.resize(-2, 2), ImageException);
    EXPECT_EQ(image.width(), 2) << "a refused resize leaves the image as it was";
    EXPECT_EQ(image.data()[3], 3);
}

} // namespace
} // namespace quorva::image
