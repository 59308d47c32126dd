#include "vision/io/serialization/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace quorva::io::serialization::text {

namespace {

// Skips what "%d" and "%e" skip before a number.
std::string_view skipSpace(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    return text.substr(i);
}

// from_chars takes no '+'; the C readers do.
std::string_view skipPlus(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        return text.substr(1);
    }
    return text;
}

} // namespace

std::string formatInteger(std::int64_t value)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string formatFixed(std::int64_t value, int fractionBits)
{
    const double scaled = std::ldexp(static_cast<double>(value), -fractionBits);
    std::array<char, 96> buffer{};
    // Six decimals wherever they read back as the same value (so such files keep their text),
    // more only where they would not, as in 28 or 30 fraction bits.
    for (int decimals = 6;; ++decimals) {
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), scaled,
                                          std::chars_format::fixed, decimals);
        const std::string_view text(buffer.data(),
                                    static_cast<std::size_t>(result.ptr - buffer.data()));
        double number = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        if (decimals >= MaxFixedDecimals ||
            std::llround(std::ldexp(number, fractionBits)) == value) {
            return std::string(text);
        }
    }
}

std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t minimum,
                                         std::int64_t maximum)
{
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = text.substr(1);
    }
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (result.ec != std::errc() || magnitude > (std::uint64_t{1} << 63)) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    if (negative) {
        value = magnitude == (std::uint64_t{1} << 63) ? INT64_MIN
                                                      : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        value = static_cast<std::int64_t>(magnitude);
    }
    if (value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text, std::uint64_t maximum)
{
    text = skipPlus(skipSpace(text));
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || value > maximum) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> parseFixed(std::string_view text, int fractionBits,
                                       std::int64_t minimum, std::int64_t maximum)
{
    text = skipPlus(skipSpace(text));
    double number = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(number)) {
        return std::nullopt;
    }
    const double scaled = std::ldexp(number, fractionBits);
    // Six decimals can round the extremes of a range just past it ("%f" of INT32_MAX in Q30 is
    // "2.000000"); such a text means the extreme. Anything further out is not a value of the
    // field.
    const double slack = std::ldexp(1e-6, fractionBits) + 1.0;
    if (!(scaled >= static_cast<double>(minimum) - slack &&
          scaled <= static_cast<double>(maximum) + slack)) {
        return std::nullopt;
    }
    const std::int64_t value = static_cast<std::int64_t>(std::llround(scaled));
    return std::clamp(value, minimum, maximum);
}

} // namespace quorva::io::serialization::text
