/*
 * Appends written bytes to one growing buffer until take() hands them over.
 */
#include "vision/io/serialization/MemorySink.h"

#include <utility>

namespace quorva::io::serialization {

void MemorySink::write(const std::uint8_t* data, std::size_t length)
{
    if (length == 0) {
        return;
    }
    m_bytes.insert(m_bytes.end(), data, data + length);
}

std::vector<std::uint8_t> MemorySink::take()
{
    std::vector<std::uint8_t> out;
    // Swapping moves the buffer out without copying and leaves the sink empty for further writes.
    out.swap(m_bytes);
    return out;
}

} // namespace quorva::io::serialization
