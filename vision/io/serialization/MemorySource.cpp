/*
 * Copies the next bytes of the span to the caller and moves the position past them, or throws and
 * leaves the position unchanged.
 */
#include "vision/io/serialization/MemorySource.h"

#include "vision/io/serialization/SerializationException.h"

#include <cstring>

namespace quorva::io::serialization {

void MemorySource::read(std::uint8_t* data, std::size_t length)
{
    if (length > remaining()) {
        throw SerializationException("Unexpected end of data.");
    }
    if (length != 0) {
        std::memcpy(data, m_bytes.data() + m_position, length);
    }
    m_position += length;
}

} // namespace quorva::io::serialization
