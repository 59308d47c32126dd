// Matchings bodies as a server (or something posing as one) could send them to a client.
#include "vision/Exception.h"
#include "vision/io/serialization/FrameBody.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/MemorySource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace quorva::io::serialization;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MemorySource source(std::span<const std::uint8_t>(data, size));
    BinaryReader reader(source);
    try {
        // A rejected body throws here, before anything is written.
        const auto matchings = readMatchings(reader);
        MemorySink sink;
        BinaryWriter writer(sink);
        writeMatchings(writer, matchings);
        MemorySource again(sink.bytes());
        BinaryReader rereader(again);
        const auto reread = readMatchings(rereader);
        // The count and the elapsed time must survive the trip through the writer; the single
        // entries are not compared. A mismatch aborts the process, which the catch below cannot
        // hide as it hides a rejected body.
        if (reread.count != matchings.count || reread.ElapsedTime != matchings.ElapsedTime) {
            std::abort();
        }
    } catch (const quorva::Exception&) {
    }
    return 0;
}
