#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "vision/io/serialization/SerializationException.h"

// Bounds that the readers of binary bodies and XML sections hold every count and size to,
// before anything is allocated or indexed.
namespace quorva::io::serialization::limits {

inline constexpr std::int32_t MaxPolygonPoints = 1024; // vertices of one outline
inline constexpr std::int32_t MaxInnerContours = 100;  // inner contours of an object/template
inline constexpr std::int32_t MaxTemplates = 32;       // templates of a database
inline constexpr std::int32_t MaxObjects = 25;         // objects, cuts and matchings of a frame
inline constexpr std::int32_t MaxLogEntries = 512;     // entries of one logger's ring
inline constexpr std::int32_t MaxLoggers = 1024;       // loggers of the logging state
inline constexpr std::int32_t CoefficientCount = 15;   // Fourier coefficients of a descriptor
inline constexpr std::int32_t MaxImageSide = 32767;    // image width and height, in pixels

// The value when it lies in [minimum, maximum]; otherwise SerializationException
// "Invalid <what>: <value>.".
inline std::int32_t checkedCount(std::int64_t value, std::int64_t minimum, std::int64_t maximum,
                                 const char* what)
{
    if (value < minimum || value > maximum) {
        throw SerializationException(std::string("Invalid ") + what + ": " + std::to_string(value) +
                                     ".");
    }
    return static_cast<std::int32_t>(value);
}

// A count of a record in memory kept inside the slots the record has (0..maximum), so a damaged
// record is never written past its arrays.
inline std::int32_t usedCount(std::int64_t count, std::int32_t maximum)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, maximum));
}

} // namespace quorva::io::serialization::limits
