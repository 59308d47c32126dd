// XML documents as a damaged or hostile config.xml or project file could hold them. The first
// byte picks the section whose fields the root is read as; the rest is the document text.
#include "vision/Exception.h"
#include "vision/io/serialization/ConfigurationXml.h"
#include "vision/io/serialization/DatabaseXml.h"
#include "vision/io/serialization/XmlReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace quorva::io::serialization;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        XmlReader reader;
        reader.parse(text);
        switch (data[0] % 6) {
        case 0:
            readCameraConfig(reader);
            break;
        case 1:
            readAnalyzerConfig(reader);
            break;
        case 2:
            readBreakupConfig(reader);
            break;
        case 3:
            reader.beginElement("Transform");
            readTransform(reader);
            reader.endElement();
            break;
        case 4:
            readDatabaseSection(reader);
            break;
        default:
            reader.beginElement("Template");
            readTemplate(reader);
            reader.endElement();
            break;
        }
    } catch (const quorva::Exception&) {
    }
    return 0;
}
