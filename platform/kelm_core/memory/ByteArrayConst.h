#pragma once

#include <cstddef>

namespace kelm::core::memory {

// A read-only view of bytes owned by someone else; the bytes must outlive the view.
class ByteArrayConst {
public:
    ByteArrayConst() = default;

    // A view of `length` bytes at `data`; nothing is copied.
    static ByteArrayConst fromRawData(const char* data, std::size_t length);

    const char* constData() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

private:
    ByteArrayConst(const char* data, std::size_t length) : m_data(data), m_size(length) {}

    const char* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace kelm::core::memory
