#include "vision/io/serialization/ImageBody.h"

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/SerializationException.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorva::io::serialization {

namespace {

// Pixels are read in pieces of this size, so a claimed byte count costs memory only as its
// bytes actually come in.
constexpr std::size_t PixelChunk = 64 * 1024;

// Shapes an image can have: one or three channels, and one of the known formats and colour
// spaces.
void checkHeader(std::uint8_t channels, std::uint8_t format, std::uint8_t colourSpace)
{
    const bool known = (channels == 1 || channels == 3) && format <= image::Image::FormatPlanar &&
                       colourSpace <= image::Image::ColourSpaceHsv;
    if (!known) {
        throw SerializationException("Invalid image format: channels " + std::to_string(channels) +
                                     ", format " + std::to_string(format) + ", colour space " +
                                     std::to_string(colourSpace) + ".");
    }
}

} // namespace

void writeImage(BinaryWriter& writer, const image::Image& image)
{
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
    const std::int32_t width =
        limits::checkedCount(reader.readUInt16(), 1, limits::MaxImageSide, "image width");
    const std::int32_t height =
        limits::checkedCount(reader.readUInt16(), 1, limits::MaxImageSide, "image height");
    checkHeader(channels, format, colourSpace);
    const std::int64_t expected = image::Image::byteCount(
        static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), channels);
    if (expected > image::Image::MaxByteCount) {
        throw SerializationException("Image too large: " + std::to_string(expected) + " bytes.");
    }
    const std::int32_t byteCount = reader.readInt32();
    if (byteCount != expected) {
        throw SerializationException("Invalid image byte count: " + std::to_string(byteCount) +
                                     " for " + std::to_string(expected) + ".");
    }

    std::vector<std::uint8_t> pixels;
    std::size_t left = static_cast<std::size_t>(byteCount);
    while (left > 0) {
        const std::size_t piece = std::min(left, PixelChunk);
        const std::size_t start = pixels.size();
        pixels.resize(start + piece);
        reader.readBytes(pixels.data() + start, piece);
        left -= piece;
    }

    target.resize(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), channels,
                  format, colourSpace);
    if (target.data() == nullptr || target.sizeInBytes() != byteCount) {
        throw SerializationException("Image buffer does not match the received image.");
    }
    std::memcpy(target.data(), pixels.data(), pixels.size());
}

} // namespace quorva::io::serialization
