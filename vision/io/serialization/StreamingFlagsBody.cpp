/*
 * Carries the mask as four bools, lowest bit first: mask 5 is written as true, false, true, false
 * and reads back as 5.
 */
#include "vision/io/serialization/StreamingFlagsBody.h"

namespace quorva::io::serialization {

void writeStreamingFlags(BinaryWriter& writer, std::int32_t mask)
{
    for (int bit = 0; bit < 4; ++bit) {
        writer.writeBool((mask & (1 << bit)) != 0);
    }
}

std::int32_t readStreamingFlags(BinaryReader& reader)
{
    std::int32_t mask = 0;
    for (int bit = 0; bit < 4; ++bit) {
        if (reader.readBool()) {
            mask |= 1 << bit;
        }
    }
    return mask;
}

} // namespace quorva::io::serialization
