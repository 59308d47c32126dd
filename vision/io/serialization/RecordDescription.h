#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/SerializationException.h"

// A record is described once, by a function template describe(visitor, record) that lists its
// fields in the order both forms keep: element name, member, XML format, and the groups and
// counts around them. The same description is walked by BinaryOut and BinaryIn (the binary
// body) and by XmlOut and XmlIn (the XML section). A visitor offers:
//   field(name, member, format)   a number, bool or string: binary at the member's width, XML
//                                 text in `format` (AsInteger unless told)
//   point(name, packed, format)   a packed point: binary i16 x, i16 y; XML children "x", "y"
//   entry(name, entry, factory, what)  a factory entry, carried by its name; `factory` is the
//                                 accessor of the factory singleton, called only when read
//   group(name, body)             an XML element around body's fields; nothing in binary
//   count(name, count, max, what) the used length of a fixed array: clamped into 0..max when
//                                 written, refused outside it when read
//   list(count name, group, items, max, what, excess, body[, blank])  a vector: its length,
//                                 then (inside the group, when it has a name) body per item
//   vertices(name, polygon, format)  an outline's point count and points
//   points(name, array, format, what)  a fixed number of packed points, the count first
// Visitors say whether they read (Reading); descriptions take the record const when written.
namespace quorva::io::serialization {

// A description parameter that is the record itself, const (written) or not (read).
template <typename T, typename Record>
concept RecordOf = std::same_as<std::remove_const_t<T>, Record>;

// What a list's writer does with more items than its maximum.
enum class Excess {
    Refuse,     // SerializationException "Invalid <what>: <size>."
    KeepNewest, // the last `maximum` items only
};

// The index of a list's first written item.
inline std::size_t firstWritten(std::size_t size, std::int32_t maximum, const char* what,
                                Excess excess)
{
    const auto limit = static_cast<std::size_t>(maximum);
    if (size <= limit) {
        return 0;
    }
    if (excess == Excess::Refuse) {
        throw SerializationException(std::string("Invalid ") + what + ": " + std::to_string(size) +
                                     ".");
    }
    return size - limit;
}

// Calls body(i) for the used slots of a fixed array, 0 up to count clamped into 0..maximum.
template <typename Count, typename Body>
void forEachUsed(Count count, std::int32_t maximum, Body&& body)
{
    const std::int32_t used = limits::usedCount(count, maximum);
    for (std::int32_t i = 0; i < used; ++i) {
        body(static_cast<std::size_t>(i));
    }
}

} // namespace quorva::io::serialization
