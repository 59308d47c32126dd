#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quorva::com::server {

// Splits the bytes a robot controller sends into request lines. A line ends at CR or LF; an LF
// right after a line end is consumed with it. The buffer holds at most Capacity bytes: a line
// that fills it without a line end is handed out once as over-long, and everything up to the
// next line end is then discarded.
class TelnetLineBuffer {
public:
    static constexpr std::size_t Capacity = 1024;

    struct Line {
        std::string text; // without the line end; the first Capacity bytes when over-long
        bool overlong = false;
    };

    // Bytes that append() accepts now.
    std::size_t freeSpace() const { return Capacity - m_data.size(); }

    // Adds received bytes; more than freeSpace() bytes are cut to freeSpace().
    void append(const char* data, std::size_t length);

    // The next complete line, or nothing until more bytes arrive.
    std::optional<Line> next();

    // Drops everything held (a new connection).
    void clear();

    std::size_t size() const { return m_data.size(); }

private:
    std::string m_data;
    bool m_skipLf = false;     // the last line ended; an LF that follows belongs to it
    bool m_discarding = false; // inside the rest of an over-long line
};

} // namespace quorva::com::server
