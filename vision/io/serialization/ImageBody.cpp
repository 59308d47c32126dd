/*
 * Writes an image as a short header followed by its pixel bytes, and reads it back with every
 * header value checked first. The reader collects the pixels in a buffer of its own and resizes
 * the target only after the last byte has arrived. The order of the header fields is the same in
 * both functions and has to stay so.
 */
#include "vision/io/serialization/ImageBody.h"

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/SerializationException.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorva::io::serialization {

namespace {

// A claimed byte count up to this size gets its whole buffer at once; a larger one costs
// memory only as its bytes actually come in (the buffer doubles as it fills).
constexpr std::size_t EagerPixelBytes = 512 * 1024;

// Shapes an image can have: one or three channels, and one of the known formats and colour
// spaces.
void checkHeader(std::uint8_t channels, std::uint8_t format, std::uint8_t colourSpace)
{
    const bool known = (channels == 1 || channels == 3) && format <= image::Image::FormatPlanar &&
                       colourSpace <= image::Image::ColourSpaceHsv;
    // std::to_string promotes the 8-bit values to int, so the message shows numbers and not
    // characters.
    if (!known) {
        throw SerializationException("Invalid image format: channels " + std::to_string(channels) +
                                     ", format " + std::to_string(format) + ", colour space " +
                                     std::to_string(colourSpace) + ".");
    }
}

} // namespace

void writeImage(BinaryWriter& writer, const image::Image& image)
{
    // An image without data is written with byte count 0 and no pixels after it; readImage does
    // not accept such a body.
    const std::int32_t bytes = image.hasData() ? image.sizeInBytes() : 0;
    writer.writeUInt8(image.channels());
    writer.writeUInt8(static_cast<std::uint8_t>(image.format()));
    writer.writeUInt8(static_cast<std::uint8_t>(image.colourSpace()));
    writer.writeUInt16(static_cast<std::uint16_t>(image.width()));
    writer.writeUInt16(static_cast<std::uint16_t>(image.height()));
    writer.writeInt32(bytes);
    writer.writeBytes(image.data(), static_cast<std::size_t>(bytes));
}

void readImage(BinaryReader& reader, image::Image& target)
{
    const std::uint8_t channels = reader.readUInt8();
    const std::uint8_t format = reader.readUInt8();
    const std::uint8_t colourSpace = reader.readUInt8();
    // The upper limit keeps the side within 16 signed bits, so the casts to int16_t further down
    // do not change it.
    const std::int32_t width =
        limits::checkedCount(reader.readUInt16(), 1, limits::MaxImageSide, "image width");
    const std::int32_t height =
        limits::checkedCount(reader.readUInt16(), 1, limits::MaxImageSide, "image height");
    checkHeader(channels, format, colourSpace);
    // Held in 64 bits because the product can pass the int32 range: 32767 x 32767 x 3 is
    // 3221028867.
    const std::int64_t expected = image::Image::byteCount(
        static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), channels);
    if (expected > image::Image::MaxByteCount) {
        throw SerializationException("Image too large: " + std::to_string(expected) + " bytes.");
    }
    const std::int32_t byteCount = reader.readInt32();
    // Past this check the count is positive, as both sides and the channels are at least 1, so the
    // cast to size_t and the doubling below work on a non-zero size.
    if (byteCount != expected) {
        throw SerializationException("Invalid image byte count: " + std::to_string(byteCount) +
                                     " for " + std::to_string(expected) + ".");
    }

    // Not zeroed and never regrown by small steps: every byte is written by the read.
    const auto total = static_cast<std::size_t>(byteCount);
    // For 640 x 480 x 3 = 921600 bytes the buffer starts at 524288. Once that is filled, doubling
    // would give 1048576, which is capped to 921600, and the second read fetches the remaining
    // 397312 bytes.
    std::size_t capacity = std::min(total, EagerPixelBytes);
    auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::size_t filled = 0;
    while (filled < total) {
        if (filled == capacity) {
            const std::size_t grown = std::min(total, 2 * capacity);
            auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(grown);
            std::memcpy(larger.get(), pixels.get(), filled);
            pixels = std::move(larger);
            capacity = grown;
        }
        // Each read fills the buffer to its end, so a body that breaks off early fails here before
        // a larger buffer is allocated for the rest.
        reader.readBytes(pixels.get() + filled, capacity - filled);
        filled = capacity;
    }

    target.resize(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), channels,
                  format, colourSpace);
    // The copy below writes total bytes, so the target must have a buffer of exactly that size.
    if (target.data() == nullptr || target.sizeInBytes() != byteCount) {
        throw SerializationException("Image buffer does not match the received image.");
    }
    std::memcpy(target.data(), pixels.get(), total);
}

} // namespace quorva::io::serialization
