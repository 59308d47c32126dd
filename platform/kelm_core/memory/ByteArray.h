#pragma once

#include "platform/kelm_core/memory/ByteArrayConst.h"

#include <cstddef>
#include <vector>

namespace kelm::core::memory {

// An owned, growable byte buffer. One NUL byte is always kept after the content, so
// constData_s() can be read as a C string.
class ByteArray {
public:
    ByteArray();
    ByteArray(const char* data, std::size_t length);
    explicit ByteArray(const ByteArrayConst& bytes);

    const char* constData() const { return m_bytes.data(); }
    char* data() { return m_bytes.data(); }
    // The content followed by a terminating NUL (content with inner NULs reads short).
    const char* constData_s() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size() - 1; }
    bool isEmpty() const { return size() == 0; }

    void append(const char* data, std::size_t length);
    void resize(std::size_t length);
    void clear();

    ByteArrayConst view() const { return ByteArrayConst::fromRawData(constData(), size()); }

private:
    std::vector<char> m_bytes;
};

} // namespace kelm::core::memory
