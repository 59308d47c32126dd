/*
 * Turns numbers and raw bytes into text that does not depend on the locale.
 */
#include "server/TextFormat.h"

#include <charconv>
#include <cmath>

namespace quorva::com::server {

std::string formatFixed2(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // The largest double has 309 digits before the point; with sign, point and two decimals that
    // makes 313 characters, so 400 are enough.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

std::string formatInt(std::int64_t value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string printable(const std::string& bytes)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a literal \x0a in the input differs from a line
        // feed. A line feed is 10: 10 >> 4 gives 0 and 10 & 15 gives a, hence \x0a.
        if (b < 32 || b > 126 || c == '\\') {
            text += "\\x";
            text.push_back(Hex[b >> 4]);
            text.push_back(Hex[b & 15]);
        } else {
            text.push_back(c);
        }
    }
    return text;
}

} // namespace quorva::com::server
