// Configuration bodies as a peer could send them. The first byte picks the reader; whatever a
// reader accepts must write back to a body that reads as the same record.
#include "vision/Exception.h"
#include "vision/io/serialization/ConfigurationBody.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/MemorySource.h"
#include "vision/io/serialization/StreamingFlagsBody.h"
#include "vision/io/serialization/TemplateBody.h"
#include "vision/io/serialization/TimeStampBody.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace quorva::io::serialization;

namespace {

// Reads a record from the input, writes it to a fresh sink and reads that output once more. Both
// reads use the same function, so the record type needs an equality operator. Bytes left over in
// the original input are accepted; only the written copy has to be used up.
template <typename Write, typename Read>
void roundTrip(BinaryReader& reader, Write write, Read read)
{
    const auto record = read(reader);
    MemorySink sink;
    BinaryWriter writer(sink);
    write(writer, record);
    MemorySource again(sink.bytes());
    BinaryReader rereader(again);
    // Comparing records alone would miss a writer that emits extra bytes after a readable body, so
    // the end is checked too. The abort is no exception, so the caller's catch cannot swallow it.
    if (!(read(rereader) == record) || !again.atEnd()) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The selector byte is left out of the body. An input of one byte gives an empty body.
    MemorySource source(std::span<const std::uint8_t>(data + 1, size - 1));
    BinaryReader reader(source);
    try {
        // For example, a first byte of 11 gives 11 % 8 = 3, the transform, while 7 and 15 both
        // fall to the default.
        switch (data[0] % 8) {
        case 0:
            roundTrip(reader, writeCameraConfig, readCameraConfig);
            break;
        case 1:
            readAnalyzerConfig(reader);
            break;
        case 2:
            readDatabaseConfig(reader);
            break;
        case 3:
            roundTrip(reader, writeTransform, readTransform);
            break;
        case 4:
            roundTrip(reader, writeBreakupConfig, readBreakupConfig);
            break;
        case 5:
            readStreamingFlags(reader);
            break;
        case 6:
            roundTrip(reader, writeTimeStamp, readTimeStamp);
            break;
        default:
            roundTrip(reader, writeAdvancedComparator, readAdvancedComparator);
            break;
        }
    } catch (const quorva::Exception&) {
    }
    return 0;
}
