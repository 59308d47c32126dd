/*
 * Collects a reply in memory and checks the limit before each append, so a call refused for lack
 * of space leaves the bytes as they were.
 */
#include "server/TelnetReply.h"

#include "vision/io/IOException.h"

namespace quorva::com::server {

void TelnetReply::reserveFor(std::size_t length) const
{
    // The subtraction cannot wrap, as the bytes held never exceed Capacity, whereas adding a huge
    // length could.
    if (length > Capacity - m_bytes.size()) {
        throw quorva::io::IOException("Not enough free space in buffer.");
    }
}

void TelnetReply::addPiece(std::string_view piece)
{
    reserveFor(piece.size() + 1);
    m_bytes.append(piece);
    m_bytes.push_back('\0');
}

void TelnetReply::addBytes(const void* data, std::size_t length)
{
    reserveFor(length);
    m_bytes.append(static_cast<const char*>(data), length);
}

void TelnetReply::finish()
{
    static constexpr char End[3] = {'\r', '\n', '\0'};
    addBytes(End, sizeof End);
}

} // namespace quorva::com::server
