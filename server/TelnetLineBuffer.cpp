/*
 * Cuts received bytes into lines: append fills the buffer and next takes out one line per call, so
 * it is to be called until it returns nothing. Two flags carry state from one append to the next,
 * for a line end split between them and for the dropped rest of an over-long line.
 */
#include "server/TelnetLineBuffer.h"

namespace quorva::com::server {

void TelnetLineBuffer::append(const char* data, std::size_t length)
{
    const std::size_t take = length < freeSpace() ? length : freeSpace();
    m_data.append(data, take);
}

std::optional<TelnetLineBuffer::Line> TelnetLineBuffer::next()
{
    for (;;) {
        // With no bytes held the flag stays set: after AB and a CR, an LF arriving in the next
        // append is still skipped instead of yielding an empty line.
        if (m_skipLf && !m_data.empty()) {
            if (m_data.front() == '\n') {
                m_data.erase(0, 1);
            }
            m_skipLf = false;
        }
        const std::size_t end = m_data.find_first_of("\r\n");
        if (m_discarding) {
            if (end == std::string::npos) {
                m_data.clear();
                return std::nullopt;
            }
            m_data.erase(0, end + 1);
            m_discarding = false;
            m_skipLf = true;
            continue;
        }
        if (end != std::string::npos) {
            Line line{m_data.substr(0, end), false};
            m_data.erase(0, end + 1);
            m_skipLf = true;
            return line;
        }
        // Reached only without a line end in the buffer: 1023 characters and a CR are a normal
        // line, 1024 characters are over-long.
        if (m_data.size() >= Capacity) {
            Line line{std::move(m_data), true};
            m_data.clear();
            m_discarding = true;
            return line;
        }
        return std::nullopt;
    }
}

void TelnetLineBuffer::clear()
{
    m_data.clear();
    m_skipLf = false;
    m_discarding = false;
}

} // namespace quorva::com::server
