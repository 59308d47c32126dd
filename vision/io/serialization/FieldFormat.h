#pragma once

namespace quorva::io::serialization {

// How a field of a record description is written as XML text. The binary form never depends on
// it: there a field takes the width of its member's type.
struct FieldFormat {
    enum class Kind {
        Integer,  // the member's own printf format: "%i", "%u", "%hi", "%hu", "%lli"; bool 0 or 1
        Unsigned, // "%u" of a signed 32-bit member's bits
        Fixed,    // value / 2^fractionBits in decimals
    };
    Kind kind = Kind::Integer;
    int fractionBits = 0;
};

inline constexpr FieldFormat AsInteger{};
inline constexpr FieldFormat AsUnsigned{FieldFormat::Kind::Unsigned, 0};

// Fixed point with n fraction bits (Q15 is Q(15)).
constexpr FieldFormat Q(int fractionBits)
{
    return FieldFormat{FieldFormat::Kind::Fixed, fractionBits};
}

} // namespace quorva::io::serialization
