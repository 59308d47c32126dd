#include "vision/io/serialization/DatabaseXml.h"

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/ComparatorFields.h"
#include "vision/io/serialization/ConfigurationFields.h"
#include "vision/io/serialization/GeometryXml.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/TemplateFields.h"
#include "vision/io/serialization/XmlIn.h"
#include "vision/io/serialization/XmlOut.h"

#include <string>

namespace quorva::io::serialization {

namespace {

// A count element that must hold a number within its bounds.
std::int32_t readCount(XmlReader& reader, const char* name, std::int32_t maximum, const char* what)
{
    std::int32_t value = -1; // stays when the text is no number
    reader.readInt32(name, value);
    return limits::checkedCount(value, 0, maximum, what);
}

} // namespace

void writeTemplate(XmlWriter& writer, const database::Template& templ)
{
    XmlOut(writer).write(templ);
}

database::Template readTemplate(XmlReader& reader)
{
    return XmlIn(reader).read<database::Template>();
}

void writeDatabaseSection(XmlWriter& writer, const DatabaseContents& contents)
{
    if (contents.templates.size() > static_cast<std::size_t>(limits::MaxTemplates)) {
        throw SerializationException(
            "Invalid template count: " + std::to_string(contents.templates.size()) + ".");
    }
    XmlOut out(writer);
    out.group("Configuration", [&] { out.write(contents.config); });

    describeComparatorParameters(out, entryName(contents.config.implementation),
                                 contents.comparator.get());

    writer.writeInt32("TemplateCount", static_cast<std::int32_t>(contents.templates.size()));
    for (const database::Template& templ : contents.templates) {
        writer.beginElement("Template");
        writeTemplate(writer, templ);
        writer.endElement();
    }
}

DatabaseContents readDatabaseSection(XmlReader& reader)
{
    DatabaseContents contents;
    XmlIn in(reader);
    in.group("Configuration", [&] { in.readInto(contents.config); });

    describeComparatorParameters(in, entryName(contents.config.implementation),
                                 contents.comparator);

    const std::int32_t count =
        readCount(reader, "TemplateCount", limits::MaxTemplates, "template count");
    for (std::int32_t i = 0; i < count; ++i) {
        reader.beginElement("Template");
        contents.templates.push_back(readTemplate(reader));
        reader.endElement();
    }
    return contents;
}

} // namespace quorva::io::serialization
