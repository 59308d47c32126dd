#include "client/io/serialization/RecordXml.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/NumberText.h"
#include "vision/io/serialization/SerializationException.h"

namespace quorva::io::serialization {

namespace {

constexpr std::size_t MaxQuotedText = 32;
[[noreturn]] void invalidNumber(std::string_view name, const std::string& text)
{
    const std::string shown =
        text.size() > MaxQuotedText ? text.substr(0, MaxQuotedText) + "..." : text;
    throw SerializationException("Invalid number in <" + std::string(name) + ">: \"" + shown +
                                 "\".");
}

std::int64_t readInteger(XmlReader& reader, std::string_view name, std::int64_t minimum,
                         std::int64_t maximum)
{
    std::string text;
    reader.readString(name, text);
    const auto value = text::parseInteger(text, minimum, maximum);
    if (!value) {
        invalidNumber(name, text);
    }
    return *value;
}

std::uint32_t readUnsigned(XmlReader& reader, std::string_view name, std::uint32_t maximum)
{
    std::string text;
    reader.readString(name, text);
    const auto value = text::parseUnsigned(text, maximum);
    if (!value) {
        invalidNumber(name, text);
    }
    return static_cast<std::uint32_t>(*value);
}

std::int32_t readInt32(XmlReader& reader, std::string_view name)
{
    return static_cast<std::int32_t>(readInteger(reader, name,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void writeImage(XmlWriter& writer, const image::Image& image)
{
    writer.writeUInt32("Channels", image.channels());
    writer.writeUInt32("Format", static_cast<std::uint32_t>(image.format()));
    writer.writeUInt32("ColorSpace", static_cast<std::uint32_t>(image.colourSpace()));
    writer.writeInt16("Width", image.width());
    writer.writeInt16("Height", image.height());
    writer.beginElement("data");
    const std::int32_t size = image.hasData() ? image.sizeInBytes() : 0;
    writer.writeInt32("Size", size);
    writeBytes(writer, image.data(), size);
    writer.endElement();
}

void readImage(XmlReader& reader, image::Image& target)
{
    const std::uint32_t channels = readUnsigned(reader, "Channels", 255);
    const std::uint32_t format = readUnsigned(reader, "Format", 0xffffffffu);
    const std::uint32_t colourSpace = readUnsigned(reader, "ColorSpace", 0xffffffffu);
    const std::int32_t width =
        limits::checkedCount(readInt32(reader, "Width"), 0, limits::MaxImageSide, "image width");
    const std::int32_t height =
        limits::checkedCount(readInt32(reader, "Height"), 0, limits::MaxImageSide, "image height");
    if (channels != 1 && channels != 3) {
        throw SerializationException("Invalid image channel count: " + std::to_string(channels) +
                                     ".");
    }
    if (format > static_cast<std::uint32_t>(image::Image::FormatPlanar) ||
        colourSpace > static_cast<std::uint32_t>(image::Image::ColourSpaceHsv)) {
        throw SerializationException("Invalid image format or colour space.");
    }
    const std::int64_t expected =
        image::Image::byteCount(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                                static_cast<std::uint8_t>(channels));
    if (expected > image::Image::MaxByteCount) {
        throw SerializationException("Image too large: " + std::to_string(expected) + " bytes.");
    }
    reader.beginElement("data");
    const std::int32_t size = readInt32(reader, "Size");
    if (size != expected) {
        throw SerializationException("Invalid image byte count: " + std::to_string(size) + " for " +
                                     std::to_string(expected) + ".");
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size));
    readBytes(reader, pixels.data(), size);
    reader.endElement();

    target.resize(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                  static_cast<std::uint8_t>(channels), static_cast<std::int32_t>(format),
                  static_cast<std::int32_t>(colourSpace));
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
    const auto store = [&](std::string_view text) {
        const auto value = text::parseInteger(text, -128, 255);
        if (!value) {
            invalidNumber("e", std::string(text));
        }
        dest[i++] = static_cast<std::uint8_t>(*value & 0xff);
    };
    while (i < count) {
        // Runs of pixel bytes come from the reader's compact table; anything else element by
        // element.
        if (reader.readRunTexts("e", count - i, store) == 0) {
            const std::int64_t value = readInteger(reader, "e", -128, 255);
            dest[i++] = static_cast<std::uint8_t>(value & 0xff);
        }
    }
}

void fromString(XmlReader& reader, const char* text)
{
    reader.parse(text != nullptr ? text : "");
}

} // namespace quorva::io::serialization
