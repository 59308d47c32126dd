#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>

namespace quorva::com::server {

// Appends an integer or IEEE-754 value at its own width, least significant byte first.
template <typename T> void appendLittleEndian(std::string& out, T value)
{
    static_assert(std::is_arithmetic_v<T>);
    using U = std::conditional_t<
        sizeof(T) == 1, std::uint8_t,
        std::conditional_t<sizeof(T) == 2, std::uint16_t,
                           std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    U bits = std::bit_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(bits & 0xffu)));
        if constexpr (sizeof(T) > 1) {
            bits = static_cast<U>(bits >> 8);
        }
    }
}

} // namespace quorva::com::server
