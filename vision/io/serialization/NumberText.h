#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as text in XML documents, independent of the process locale: a decimal point is always
// '.', whatever LC_NUMERIC or the global C++ locale say.
namespace quorva::io::serialization::text {

// "%i" / "%u" of the value.
std::string formatInteger(std::int64_t value);

// Most decimals formatFixed writes; enough for an exact round trip of 32 fraction bits.
inline constexpr int MaxFixedDecimals = 17;

// value / 2^fractionBits as "%f" would write it (rounded as printf rounds), with six decimals
// where parseFixed reads those back as value, otherwise with as many more as that needs.
std::string formatFixed(std::int64_t value, int fractionBits);

// A signed decimal integer ("%d": leading white space and '+' allowed, digits up to the first
// other character), or nothing when no digits are found or the value lies outside
// [minimum, maximum].
std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t minimum,
                                         std::int64_t maximum);

// An unsigned decimal integer ("%u" without the wrap of a minus sign), bounded by maximum.
std::optional<std::uint64_t> parseUnsigned(std::string_view text, std::uint64_t maximum);

// A fixed-point value from its decimal text: the text is read as a double and scaled by
// 2^fractionBits, then rounded to the nearest integer (halves away from zero), so that negative
// values, and values too large for the 24 bits of a float, read back exactly as written. A result
// past [minimum, maximum] by no more than one unit of the sixth decimal is the nearest bound;
// nothing when the text holds no number or lies further out.
std::optional<std::int64_t> parseFixed(std::string_view text, int fractionBits,
                                       std::int64_t minimum, std::int64_t maximum);

} // namespace quorva::io::serialization::text
