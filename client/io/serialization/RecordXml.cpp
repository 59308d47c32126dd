/*
 * Stores an image as XML and reads it back, with helpers for the pixel bytes and for loading a
 * document from text. Reading goes from the header fields through the range and size checks to a
 * separate pixel buffer, and the target image is resized and filled last. The order of the
 * elements is the same in both directions.
 */
#include "client/io/serialization/RecordXml.h"

#include <cstring>
#include <string>
#include <vector>

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/NumberText.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlIn.h"

namespace quorva::io::serialization {

void writeImage(XmlWriter& writer, const image::Image& image)
{
    writer.writeUInt32("Channels", image.channels());
    writer.writeUInt32("Format", static_cast<std::uint32_t>(image.format()));
    writer.writeUInt32("ColorSpace", static_cast<std::uint32_t>(image.colourSpace()));
    writer.writeInt16("Width", image.width());
    writer.writeInt16("Height", image.height());
    writer.beginElement("data");
    // An image without data is written with Size 0 and no pixel elements.
    const std::int32_t size = image.hasData() ? image.sizeInBytes() : 0;
    writer.writeInt32("Size", size);
    writeBytes(writer, image.data(), size);
    writer.endElement();
}

void readImage(XmlReader& reader, image::Image& target)
{
    XmlIn in(reader, XmlIn::Numbers::Strict);
    std::uint8_t channels = 0;
    std::uint32_t format = 0;
    std::uint32_t colourSpace = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    in.field("Channels", channels);
    in.field("Format", format);
    in.field("ColorSpace", colourSpace);
    in.field("Width", width);
    in.field("Height", height);
    // The sides are read as 32-bit numbers and checked before the casts to 16 bits below;
    // unchecked, 65537 would turn into 1.
    limits::checkedCount(width, 0, limits::MaxImageSide, "image width");
    limits::checkedCount(height, 0, limits::MaxImageSide, "image height");
    if (channels != 1 && channels != 3) {
        throw SerializationException("Invalid image channel count: " + std::to_string(channels) +
                                     ".");
    }
    if (format > static_cast<std::uint32_t>(image::Image::FormatPlanar) ||
        colourSpace > static_cast<std::uint32_t>(image::Image::ColourSpaceHsv)) {
        throw SerializationException("Invalid image format or colour space.");
    }
    // Held in 64 bits because 32767 x 32767 x 3 is 3221028867, more than an int32 can hold. A 640
    // x 480 image with 3 channels gives 921600.
    const std::int64_t expected =
        image::Image::byteCount(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                                static_cast<std::uint8_t>(channels));
    if (expected > image::Image::MaxByteCount) {
        throw SerializationException("Image too large: " + std::to_string(expected) + " bytes.");
    }
    reader.beginElement("data");
    std::int32_t size = 0;
    in.field("Size", size);
    // Equality with the checked product also rules out a negative or oversized Size before the
    // buffer is allocated.
    if (size != expected) {
        throw SerializationException("Invalid image byte count: " + std::to_string(size) + " for " +
                                     std::to_string(expected) + ".");
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size));
    readBytes(reader, pixels.data(), size);
    reader.endElement();

    // First change to the target; a parse or range error above is thrown before this point.
    target.resize(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                  static_cast<std::uint8_t>(channels), static_cast<std::int32_t>(format),
                  static_cast<std::int32_t>(colourSpace));
    // An image with a zero side has no pixels to copy, so its buffer pointer is not examined.
    if (size > 0) {
        if (target.data() == nullptr || target.sizeInBytes() != size) {
            throw SerializationException("Image buffer does not match the stored image.");
        }
        std::memcpy(target.data(), pixels.data(), pixels.size());
    }
}

void writeBytes(XmlWriter& writer, const std::uint8_t* data, std::int32_t count)
{
    writer.writeSignedBytes("e", data, count);
}

void readBytes(XmlReader& reader, std::uint8_t* dest, std::int32_t count)
{
    std::int32_t i = 0;
    // Shared by the run path and the single-element path; i counts the bytes stored by both. The
    // mask maps -56 and 200 to the same byte, 200.
    const auto store = [&](std::string_view text) {
        const auto value = text::parseInteger(text, -128, 255);
        if (!value) {
            throw XmlReader::invalidNumber("e", text);
        }
        dest[i++] = static_cast<std::uint8_t>(*value & 0xff);
    };
    // Asking for at most count - i texts keeps a run from writing past the end of dest.
    while (i < count) {
        // Runs of pixel bytes come from the reader's compact table; anything else element by
        // element.
        if (reader.readRunTexts("e", count - i, store) == 0) {
            std::string text;
            reader.readString("e", text);
            store(text);
        }
    }
}

void fromString(XmlReader& reader, const char* text)
{
    // A null pointer becomes an empty text, so parse is not handed null.
    reader.parse(text != nullptr ? text : "");
}

} // namespace quorva::io::serialization
