// Logging state and LogUpdate bodies as a server (or something posing as one) could send them.
// The first byte picks the body.
#include "vision/Exception.h"
#include "vision/io/serialization/LoggingBody.h"
#include "vision/io/serialization/MemorySource.h"

#include <cstddef>
#include <cstdint>
#include <span>

using namespace quorva::io::serialization;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    MemorySource source(std::span<const std::uint8_t>(data + 1, size - 1));
    BinaryReader reader(source);
    try {
        if (data[0] % 2 == 0) {
            readLoggingState(reader);
        } else {
            readLogUpdate(reader);
        }
    } catch (const quorva::Exception&) {
    }
    return 0;
}
