/*
 * Fills a record from XML by walking its description, with the visitor calls turned into reads on
 * one XmlReader. read or readInto from ReadingVisitor starts the walk; describe then calls back
 * into field, group, list and the others, which move the reader through the elements. Single
 * values go to the reader by member type and format, while counts are range-checked and point
 * lists gathered in a local vector before they reach the record. The reader is held by reference
 * and must outlive the visitor.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vision/analysis/Polygon.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/FactoryEntryNames.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/ReadingVisitor.h"
#include "vision/io/serialization/RecordDescription.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlReader.h"

namespace quorva::io::serialization {

// Reads a described record (see RecordDescription.h) from the reader's current element into the
// caller's record, every element at its place. Counts, sizes and factory names are checked
// before they are used; a number text that does not parse is handled as the reader's strict
// numbers setting says, or refused while a Strict visitor reads.
class XmlIn : public ReadingVisitor<XmlIn> {
public:
    enum class Numbers {
        AsReaderSays,
        Strict, // for the visitor's lifetime; the reader's setting comes back afterwards
    };

    explicit XmlIn(XmlReader& reader, Numbers numbers = Numbers::AsReaderSays)
        : m_reader(reader), m_strict(reader, numbers == Numbers::Strict)
    {
    }

    // The format is a run-time value, so each member type compiles all three cases. A format that
    // does not suit the type, such as Fixed for a bool, therefore shows only when the field is
    // read, as the exception at the end.
    template <typename T>
    void field(std::string_view name, T& value, FieldFormat format = AsInteger)
    {
        switch (format.kind) {
        case FieldFormat::Kind::Integer:
            readInteger(name, value);
            return;
        case FieldFormat::Kind::Unsigned:
            if constexpr (std::is_same_v<T, std::int32_t>) {
                // The member is signed but its text is unsigned, so the bits go through a uint32
                // and back: 4294967295 in the text becomes -1 in the member.
                auto bits = static_cast<std::uint32_t>(value);
                m_reader.readUInt32(name, bits);
                value = static_cast<std::int32_t>(bits);
                return;
            }
            break;
        case FieldFormat::Kind::Fixed:
            if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
                m_reader.readFixed(name, value, format.fractionBits);
                return;
            }
            break;
        }
        throw SerializationException("No such format for <" + std::string(name) + ">.");
    }

    void point(std::string_view name, std::int32_t& packed, FieldFormat format)
    {
        m_reader.readPoint(name, packed, format.fractionBits);
    }

    template <typename Entry, typename Factory>
    void entry(std::string_view name, const Entry*& entry, Factory& (*factory)(), const char* what)
    {
        std::string text;
        m_reader.readString(name, text);
        // The factory accessor is called only here, once the name has been read.
        entry = findEntry(factory(), text, what);
    }

    template <typename Body> void group(std::string_view name, Body&& body)
    {
        m_reader.beginElement(name);
        body();
        m_reader.endElement();
    }

    template <typename T>
    void count(std::string_view name, T& count, std::int32_t maximum, const char* what)
    {
        // The value already lies in 0..maximum, so the cast keeps it as long as maximum fits in T.
        count = static_cast<T>(readCount(name, maximum, what));
    }

    // The count element stands before the group, not inside it. The Excess argument matters only
    // to writers: here a count above maximum is refused.
    template <typename Item, typename Body>
    void list(std::string_view countName, std::string_view groupName, std::vector<Item>& items,
              std::int32_t maximum, const char* what, Excess, Body&& body,
              const Item& blank = Item())
    {
        const std::int32_t count = readCount(countName, maximum, what);
        if (!groupName.empty()) {
            m_reader.beginElement(groupName);
        }
        // Cleared only after the count has passed its check, so a refused count leaves the old
        // items in place.
        items.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            // Each item starts as a copy of blank, so fields that body does not set keep the
            // values of blank.
            items.push_back(blank);
            body(items.back());
        }
        if (!groupName.empty()) {
            m_reader.endElement();
        }
    }

    void vertices(std::string_view name, analysis::Polygon& polygon, FieldFormat format)
    {
        std::vector<std::int32_t> read;
        m_reader.readPoints(name, read, format.fractionBits, limits::MaxPolygonPoints);
        // The number of points is known only after reading, so the polygon gets its room here,
        // before the copy; if readPoints throws, the polygon is still as it was.
        polygon.allocate(static_cast<std::int32_t>(read.size()));
        std::copy(read.begin(), read.end(), polygon.points);
    }

    template <std::size_t N>
    void points(std::string_view name, std::array<std::int32_t, N>& values, FieldFormat format,
                const char* what)
    {
        constexpr auto count = static_cast<std::int32_t>(N);
        std::vector<std::int32_t> read;
        m_reader.readPoints(name, read, format.fractionBits, count);
        // The bounds are equal, so exactly N points pass. Fewer would leave old values at the end
        // of the array.
        limits::checkedCount(static_cast<std::int64_t>(read.size()), count, count, what);
        std::copy(read.begin(), read.end(), values.begin());
    }

private:
    // A count element: a number within 0..maximum. Text that is no number counts as -1, unless
    // the reader's strict numbers refuse it first.
    std::int32_t readCount(std::string_view name, std::int32_t maximum, const char* what)
    {
        // A start of 0 would let unreadable text pass as an empty list; -1 falls below the range
        // and is refused.
        std::int32_t value = -1;
        m_reader.readInt32(name, value);
        return limits::checkedCount(value, 0, maximum, what);
    }

    template <typename T> void readInteger(std::string_view name, T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            m_reader.readBool(name, value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            m_reader.readString(name, value);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            m_reader.readUInt8(name, value);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
            m_reader.readInt16(name, value);
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            m_reader.readUInt16(name, value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            m_reader.readInt32(name, value);
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            m_reader.readUInt32(name, value);
        } else {
            // Reached only by types without a branch above, so a new member type stops the build
            // until it gets one, whatever its format.
            static_assert(std::is_same_v<T, std::int64_t>, "no XML form for this member type");
            m_reader.readInt64(name, value);
        }
    }

    XmlReader& m_reader;
    const XmlReader::StrictNumbers m_strict;
};

} // namespace quorva::io::serialization
