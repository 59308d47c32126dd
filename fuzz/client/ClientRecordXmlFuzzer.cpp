// XML of frames, matchings and images as a damaged or hostile frame record entry or test
// project could hold them. The first byte picks the reader; the rest is the document text.
// Each document is read twice, with the reader's compact runs and with every element parsed:
// the two must give the same record or fail with the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "client/io/serialization/RecordXml.h"
#include "vision/Exception.h"

namespace {

namespace ser = quorva::io::serialization;

// The record read, as the XML the writers give for it, or the failure.
std::string outcome(const std::string& text, std::uint8_t kind, bool compact)
{
    ser::XmlReader reader;
    reader.setCompactRuns(compact);
    ser::XmlWriter written;
    try {
        ser::fromString(reader, text.c_str());
        switch (kind % 3) {
        case 0: {
            quorva::analysis::Frame frame;
            reader.beginElement("Frame");
            ser::readFrame(reader, frame);
            reader.endElement();
            ser::writeFrame(written, frame);
            break;
        }
        case 1: {
            quorva::database::Matchings matchings;
            reader.beginElement("Matchings");
            ser::readMatchings(reader, matchings);
            reader.endElement();
            ser::writeMatchings(written, matchings);
            break;
        }
        default: {
            quorva::image::Image image;
            reader.beginElement("OriginalImage");
            ser::readImage(reader, image);
            reader.endElement();
            ser::writeImage(written, image);
            break;
        }
        }
    } catch (const quorva::Exception& e) {
        return std::string(typeid(e).name()) + ": " + e.what();
    }
    return written.toString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (outcome(text, data[0], true) != outcome(text, data[0], false)) {
        std::abort();
    }
    return 0;
}
