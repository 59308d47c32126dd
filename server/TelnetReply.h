#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorva::com::server {

// A reply of the robot text protocol, built in memory before it is sent in one piece: text pieces
// each followed by a NUL byte, binary blocks as they are, and at the end CR LF and a NUL.
class TelnetReply {
public:
    static constexpr std::size_t Capacity = 1024;

    // Appends the piece and a NUL. Throws quorva::io::IOException "Not enough free space in
    // buffer." when the reply would exceed Capacity bytes.
    void addPiece(std::string_view piece);
    // Appends raw bytes; the same limit.
    void addBytes(const void* data, std::size_t length);
    // Appends CR LF and a NUL.
    void finish();

    const std::string& bytes() const { return m_bytes; }
    bool empty() const { return m_bytes.empty(); }

private:
    void reserveFor(std::size_t length) const;

    std::string m_bytes;
};

} // namespace quorva::com::server
