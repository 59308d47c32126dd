#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorva::logging {

// Bounds on what a log entry holds, so a peer or a file cannot make the log (its rings, the
// console echo, the server's window) hold megabytes through one text.
class LogText {
public:
    // Longest quote of text that comes from outside (a peer's name, a value read from a file).
    static constexpr std::size_t QuoteLength = 256;
    // Longest text a log entry keeps.
    static constexpr std::size_t EntryLength = 4096;

    // The text when it has at most maxLength bytes; otherwise its first maxLength bytes (never
    // ending inside a UTF-8 sequence) followed by "... (cut, N bytes)".
    static std::string cut(std::string_view text, std::size_t maxLength = QuoteLength);
};

} // namespace quorva::logging
