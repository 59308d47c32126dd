/*
 * Keeps the content in a vector whose last element is the NUL, so each change has to leave that
 * byte in place.
 */
#include "platform/kelm_core/memory/ByteArray.h"

namespace kelm::core::memory {

ByteArray::ByteArray() : m_bytes(1, '\0') {}

ByteArray::ByteArray(const char* data, std::size_t length) : ByteArray()
{
    append(data, length);
}

ByteArray::ByteArray(const ByteArrayConst& bytes) : ByteArray(bytes.constData(), bytes.size()) {}

void ByteArray::append(const char* data, std::size_t length)
{
    if (!data || length == 0) {
        return;
    }
    m_bytes.pop_back();
    m_bytes.insert(m_bytes.end(), data, data + length);
    m_bytes.push_back('\0');
}

void ByteArray::resize(std::size_t length)
{
    m_bytes.back() = '\0';
    m_bytes.resize(length + 1, '\0');
    // Needed when shrinking: cutting "hello" to 3 leaves 'l' at index 3 until this makes it the
    // terminator.
    m_bytes.back() = '\0';
}

void ByteArray::clear()
{
    m_bytes.assign(1, '\0');
}

} // namespace kelm::core::memory
