#include "client/io/serialization/RecordXml.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/GeometryXml.h"
#include "vision/io/serialization/NumberText.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/util/FixedPoint.h"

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

std::int64_t readFixed(XmlReader& reader, std::string_view name, int fractionBits,
                       std::int64_t minimum, std::int64_t maximum)
{
    std::string text;
    reader.readString(name, text);
    const auto value = text::parseFixed(text, fractionBits, minimum, maximum);
    if (!value) {
        invalidNumber(name, text);
    }
    return *value;
}

std::int32_t readInt32(XmlReader& reader, std::string_view name)
{
    return static_cast<std::int32_t>(readInteger(reader, name,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

std::int64_t readInt64(XmlReader& reader, std::string_view name)
{
    return readInteger(reader, name, std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::int64_t>::max());
}

bool readBool(XmlReader& reader, std::string_view name)
{
    return readInt32(reader, name) != 0;
}

std::int32_t readCount(XmlReader& reader, std::string_view name, std::int32_t maximum)
{
    const std::int64_t count = readInt32(reader, name);
    return limits::checkedCount(count, 0, maximum, std::string(name).c_str());
}

void writeInt64(XmlWriter& writer, std::string_view name, std::int64_t value)
{
    writer.writeString(name, text::formatInteger(value));
}

// A packed Q14 point as children "x" and "y".
std::int32_t readPoint(XmlReader& reader, std::string_view name)
{
    reader.beginElement(name);
    const auto x = static_cast<std::int16_t>(readFixed(reader, "x", 14, INT16_MIN, INT16_MAX));
    const auto y = static_cast<std::int16_t>(readFixed(reader, "y", 14, INT16_MIN, INT16_MAX));
    reader.endElement();
    return util::packPoint(x, y);
}

void writeObject(XmlWriter& writer, const analysis::FrameObject& object)
{
    writer.writeInt32("ID", object.ID);
    writer.writeBool("Cropped", object.Cropped);
    writer.writeBool("Clipped", object.Clipped);
    writePolygonElement(writer, object.Polygon);
    writer.beginElement("FourierDescriptor");
    writeFourierDescriptor(writer, object.FourierDescriptor);
    writer.endElement();
    const std::int32_t inner = object.InnerContourCount < 0
                                   ? 0
                                   : std::min(object.InnerContourCount, limits::MaxInnerContours);
    writer.beginElement("InnerContours");
    writer.writeInt32("InnerContourCount", inner);
    for (std::int32_t i = 0; i < inner; ++i) {
        writer.beginElement("InnerContour");
        writePolygonElement(writer, object.InnerContours[static_cast<std::size_t>(i)]);
        writer.endElement();
    }
    writer.endElement();
}

void readObject(XmlReader& reader, analysis::FrameObject& object)
{
    object.ID = readInt32(reader, "ID");
    object.Cropped = readBool(reader, "Cropped");
    object.Clipped = readBool(reader, "Clipped");
    object.Polygon = readPolygonElement(reader);
    reader.beginElement("FourierDescriptor");
    object.FourierDescriptor = readFourierDescriptor(reader);
    reader.endElement();
    reader.beginElement("InnerContours");
    const std::int32_t inner = readCount(reader, "InnerContourCount", limits::MaxInnerContours);
    for (std::int32_t i = 0; i < inner; ++i) {
        reader.beginElement("InnerContour");
        object.InnerContours[static_cast<std::size_t>(i)] = readPolygonElement(reader);
        reader.endElement();
    }
    object.InnerContourCount = inner;
    reader.endElement();
}

// The outline and descriptor readers are shared with the server's files; inside a record a
// number they cannot read refuses the record. The caller's setting comes back afterwards.
class StrictNumbers {
public:
    explicit StrictNumbers(XmlReader& reader) : m_reader(reader), m_before(reader.strictNumbers())
    {
        reader.setStrictNumbers(true);
    }
    ~StrictNumbers() { m_reader.setStrictNumbers(m_before); }
    StrictNumbers(const StrictNumbers&) = delete;
    StrictNumbers& operator=(const StrictNumbers&) = delete;

private:
    XmlReader& m_reader;
    const bool m_before;
};

std::int16_t clampedCount(std::int32_t count, std::int32_t maximum)
{
    return static_cast<std::int16_t>(count < 0 ? 0 : std::min(count, maximum));
}

} // namespace

void writeFrame(XmlWriter& writer, const analysis::Frame& frame)
{
    writeInt64(writer, "ElapsedTime1stRun", frame.ElapsedTime1stRun);
    writeInt64(writer, "ElapsedTime2ndRun", frame.ElapsedTime2ndRun);
    writer.writeBool("BrokenUp", frame.BrokenUp);
    writer.writeBool("ReAnalyzed", frame.ReAnalyzed);

    writer.beginElement("Cuts");
    writeInt64(writer, "ElapsedTime", frame.Cuts.ElapsedTime);
    writer.beginElement("Cuts");
    const std::int16_t cuts = clampedCount(frame.Cuts.Count, limits::MaxObjects);
    writer.writeInt16("Count", cuts);
    for (std::int16_t i = 0; i < cuts; ++i) {
        const breakup::Cut& cut = frame.Cuts.Cut[static_cast<std::size_t>(i)];
        writer.beginElement("Cut");
        writer.writePoint("Point1", cut.Point1, 14);
        writer.writeInt32("Point1Index", cut.Point1Index);
        writer.writePoint("Point2", cut.Point2, 14);
        writer.writeInt32("Point2Index", cut.Point2Index);
        writer.writeInt32("ObjectIndex", cut.ObjectIndex);
        writer.endElement();
    }
    writer.endElement();
    writer.endElement();

    writer.beginElement("Objects");
    const std::int16_t objects = clampedCount(frame.ObjectCount, limits::MaxObjects);
    writer.writeInt16("ObjectCount", objects);
    writer.writeInt16("LastObjectCount", clampedCount(frame.LastObjectCount, limits::MaxObjects));
    for (std::int16_t i = 0; i < objects; ++i) {
        writer.beginElement("Object");
        writeObject(writer, frame.Objects[static_cast<std::size_t>(i)]);
        writer.endElement();
    }
    writer.endElement();
}

void readFrame(XmlReader& reader, analysis::Frame& target)
{
    const StrictNumbers strict(reader);
    // The frame is large (its point pool): read on the heap, commit by assignment.
    auto frame = std::make_unique<analysis::Frame>();
    frame->ElapsedTime1stRun = readInt64(reader, "ElapsedTime1stRun");
    frame->ElapsedTime2ndRun = readInt64(reader, "ElapsedTime2ndRun");
    frame->BrokenUp = readBool(reader, "BrokenUp");
    frame->ReAnalyzed = readBool(reader, "ReAnalyzed");

    reader.beginElement("Cuts");
    frame->Cuts.ElapsedTime = readInt64(reader, "ElapsedTime");
    reader.beginElement("Cuts");
    const std::int32_t cuts = readCount(reader, "Count", limits::MaxObjects);
    for (std::int32_t i = 0; i < cuts; ++i) {
        breakup::Cut& cut = frame->Cuts.Cut[static_cast<std::size_t>(i)];
        reader.beginElement("Cut");
        cut.Point1 = readPoint(reader, "Point1");
        cut.Point1Index = readInt32(reader, "Point1Index");
        cut.Point2 = readPoint(reader, "Point2");
        cut.Point2Index = readInt32(reader, "Point2Index");
        cut.ObjectIndex = readInt32(reader, "ObjectIndex");
        reader.endElement();
    }
    frame->Cuts.Count = static_cast<std::int16_t>(cuts);
    reader.endElement();
    reader.endElement();

    reader.beginElement("Objects");
    const std::int32_t objects = readCount(reader, "ObjectCount", limits::MaxObjects);
    const std::int32_t lastObjects = readCount(reader, "LastObjectCount", limits::MaxObjects);
    for (std::int32_t i = 0; i < objects; ++i) {
        reader.beginElement("Object");
        readObject(reader, frame->Objects[static_cast<std::size_t>(i)]);
        reader.endElement();
    }
    frame->ObjectCount = static_cast<std::int16_t>(objects);
    frame->LastObjectCount = static_cast<std::int16_t>(lastObjects);
    reader.endElement();

    target = *frame;
}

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
