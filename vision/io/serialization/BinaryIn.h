/*
 * Decodes a binary body into a record, driven by a description that calls one method per member.
 * Member names and field formats do not affect decoding, so the order of the calls and the member
 * types alone decide which bytes land where, and both must match what was written. Plain values
 * and counts go through take, which picks the reader call from the type; points, lists and factory
 * entries build on the same reader, whose position is the shared state.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vision/analysis/Polygon.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/FactoryEntryNames.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/ReadingVisitor.h"
#include "vision/io/serialization/RecordDescription.h"
#include "vision/util/FixedPoint.h"

namespace quorva::io::serialization {

// Reads a described record (see RecordDescription.h) from a binary body into the caller's
// record, field by field at the width of each member's type. Counts, lengths and factory names
// are checked before they are used: SerializationException.
class BinaryIn : public ReadingVisitor<BinaryIn> {
public:
    explicit BinaryIn(BinaryReader& reader) : m_reader(reader) {}

    template <typename T> void field(std::string_view, T& value, FieldFormat = AsInteger)
    {
        value = take<T>();
    }

    void point(std::string_view, std::int32_t& packed, FieldFormat)
    {
        // Two statements fix the order, x before y; as arguments of one call they could be read in
        // either order.
        const std::int16_t x = m_reader.readInt16();
        const std::int16_t y = m_reader.readInt16();
        packed = util::packPoint(x, y);
    }

    template <typename Entry, typename Factory>
    void entry(std::string_view, const Entry*& entry, Factory& (*factory)(), const char* what)
    {
        // The body holds the entry's name, and the record receives the pointer that the lookup in
        // the factory yields.
        entry = findEntry(factory(), m_reader.readString(), what);
    }

    // Grouping takes no bytes of its own, so the members follow directly.
    template <typename Body> void group(std::string_view, Body&& body) { body(); }

    template <typename T>
    void count(std::string_view, T& count, std::int32_t maximum, const char* what)
    {
        // Read at the width of T, so a 16-bit member takes two bytes, whereas list, vertices and
        // points read a 32-bit count.
        count = static_cast<T>(limits::checkedCount(take<T>(), 0, maximum, what));
    }

    template <typename Item, typename Body>
    void list(std::string_view, std::string_view, std::vector<Item>& items, std::int32_t maximum,
              const char* what, Excess, Body&& body, const Item& blank = Item())
    {
        // Checked before the clear, so a refused count leaves the old items untouched and never
        // drives the loop.
        const std::int32_t count = limits::checkedCount(m_reader.readInt32(), 0, maximum, what);
        items.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            // Each item starts as a copy of blank, so members that body does not read keep blank's
            // values. If a read throws midway, the items so far remain.
            items.push_back(blank);
            body(items.back());
        }
    }

    void vertices(std::string_view, analysis::Polygon& polygon, FieldFormat format)
    {
        const std::int32_t count =
            limits::checkedCount(m_reader.readInt32(), 0, limits::MaxPolygonPoints, "point count");
        // The loop stores by index, so the room must exist first.
        polygon.allocate(count);
        for (std::int32_t i = 0; i < count; ++i) {
            point({}, polygon.points[i], format);
        }
    }

    template <std::size_t N>
    void points(std::string_view, std::array<std::int32_t, N>& values, FieldFormat format,
                const char* what)
    {
        constexpr auto count = static_cast<std::int32_t>(N);
        // Lower and upper bound are both N: for an array of 4, a stored 3 or 5 is refused.
        limits::checkedCount(m_reader.readInt32(), count, count, what);
        for (std::int32_t& value : values) {
            point({}, value, format);
        }
    }

private:
    // Integers come in as their bits at their own width.
    template <typename T> T take()
    {
        // bool and string are picked by type before the size tests, which would otherwise send a
        // one-byte bool to readUInt8.
        if constexpr (std::is_same_v<T, bool>) {
            return m_reader.readBool();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return m_reader.readString();
        } else if constexpr (sizeof(T) == 1) {
            return static_cast<T>(m_reader.readUInt8());
        } else if constexpr (sizeof(T) == 2) {
            // The cast restores the sign: an int16_t of -2 arrives as 0xFFFE, 65534, and becomes
            // -2 again.
            return static_cast<T>(m_reader.readUInt16());
        } else if constexpr (sizeof(T) == 4) {
            return static_cast<T>(m_reader.readUInt32());
        } else {
            static_assert(sizeof(T) == 8 && std::is_integral_v<T>, "no binary form for this type");
            return static_cast<T>(m_reader.readInt64());
        }
    }

    // Not owned; the reader must outlive this object.
    BinaryReader& m_reader;
};

} // namespace quorva::io::serialization
