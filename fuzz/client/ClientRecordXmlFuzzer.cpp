// XML of frames, matchings and images as a damaged or hostile frame record entry or test
// project could hold them. The first byte picks the reader; the rest is the document text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/io/serialization/RecordXml.h"
#include "vision/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace ser = quorva::io::serialization;
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        ser::XmlReader reader;
        ser::fromString(reader, text.c_str());
        switch (data[0] % 3) {
        case 0: {
            quorva::analysis::Frame frame;
            reader.beginElement("Frame");
            ser::readFrame(reader, frame);
            break;
        }
        case 1: {
            quorva::database::Matchings matchings;
            reader.beginElement("Matchings");
            ser::readMatchings(reader, matchings);
            break;
        }
        default: {
            quorva::image::Image image;
            reader.beginElement("OriginalImage");
            ser::readImage(reader, image);
            break;
        }
        }
    } catch (const quorva::Exception&) {
    }
    return 0;
}
