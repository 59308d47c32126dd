#include "vision/io/serialization/TemplateDatabaseBody.h"

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/ConfigurationBody.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/TemplateBody.h"

namespace quorva::io::serialization {

void writeTemplateDatabase(BinaryWriter& writer, const DatabaseContents& contents)
{
    if (contents.templates.size() > static_cast<std::size_t>(limits::MaxTemplates)) {
        throw SerializationException(
            "Invalid template count: " + std::to_string(contents.templates.size()) + ".");
    }
    writeDatabaseConfig(writer, contents.config);
    const std::string_view name = contents.config.implementation != nullptr
                                      ? std::string_view(contents.config.implementation->name())
                                      : std::string_view();
    writeComparatorParameters(writer, name, contents.comparator.get());
    writer.writeInt32(static_cast<std::int32_t>(contents.templates.size()));
    for (const database::Template& templ : contents.templates) {
        writeTemplate(writer, templ);
    }
}

DatabaseContents readTemplateDatabase(BinaryReader& reader)
{
    DatabaseContents contents;
    contents.config = readDatabaseConfig(reader);
    contents.comparator = readComparatorParameters(reader, contents.config.implementation->name());
    const std::int32_t count =
        limits::checkedCount(reader.readInt32(), 0, limits::MaxTemplates, "template count");
    for (std::int32_t i = 0; i < count; ++i) {
        contents.templates.push_back(readTemplate(reader));
    }
    return contents;
}

} // namespace quorva::io::serialization
