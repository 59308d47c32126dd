/*
 * Turns a record into bytes by acting as the visitor of its describe function. write passes this
 * object to describe, which calls field, point, entry, list and the rest in layout order, and the
 * bytes of each call go straight to the one shared BinaryWriter. Nothing is buffered or tagged
 * here, so the order of calls in describe is the whole layout, and a reader has to follow the same
 * order.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "vision/analysis/Polygon.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/BodyLimits.h"
#include "vision/io/serialization/FactoryEntryNames.h"
#include "vision/io/serialization/FieldFormat.h"
#include "vision/io/serialization/RecordDescription.h"
#include "vision/util/FixedPoint.h"

namespace quorva::io::serialization {

// Writes a described record (see RecordDescription.h) as a binary body: every field at the width
// of its member's type, one after the other; names, groups and XML formats play no part.
class BinaryOut {
public:
    // Lets a description pick its direction at compile time; describeComparatorParameters takes a
    // const pointer here instead of a slot to fill.
    static constexpr bool Reading = false;

    explicit BinaryOut(BinaryWriter& writer) : m_writer(writer) {}

    // describe is found at instantiation through the namespace of BinaryOut, so field lists may be
    // included after this header.
    template <typename Record> void write(const Record& record) { describe(*this, record); }

    template <typename T> void field(std::string_view, const T& value, FieldFormat = AsInteger)
    {
        put(value);
    }

    void point(std::string_view, std::int32_t packed, FieldFormat)
    {
        m_writer.writeInt16(util::pointX(packed));
        m_writer.writeInt16(util::pointY(packed));
    }

    // Only the name goes out; the factory accessor is not called when writing.
    template <typename Entry, typename Factory>
    void entry(std::string_view, const Entry* entry, Factory& (*)(), const char*)
    {
        m_writer.writeString(entryName(entry));
    }

    template <typename Body> void group(std::string_view, Body&& body) { body(); }

    template <typename T> void count(std::string_view, T count, std::int32_t maximum, const char*)
    {
        // Clamped to 0..maximum but kept at the width of T: with a maximum of 100, a count of 120
        // goes out as 100 and -3 as 0.
        put(static_cast<T>(limits::usedCount(count, maximum)));
    }

    template <typename Item, typename Body>
    void list(std::string_view, std::string_view, const std::vector<Item>& items,
              std::int32_t maximum, const char* what, Excess excess, Body&& body,
              const Item& = Item())
    {
        // Count and loop share this start index and so agree: if 600 items start at 88, the count
        // is 512 and items 88 to 599 follow.
        const std::size_t first = firstWritten(items.size(), maximum, what, excess);
        m_writer.writeInt32(static_cast<std::int32_t>(items.size() - first));
        for (std::size_t i = first; i < items.size(); ++i) {
            body(items[i]);
        }
    }

    void vertices(std::string_view, const analysis::Polygon& polygon, FieldFormat format)
    {
        // A null point array or a count of zero or less becomes a bare count of 0, and the pointer
        // is not followed.
        const std::int32_t count =
            polygon.points != nullptr && polygon.count > 0 ? polygon.count : 0;
        m_writer.writeInt32(count);
        for (std::int32_t i = 0; i < count; ++i) {
            point({}, polygon.points[i], format);
        }
    }

    template <std::size_t N>
    void points(std::string_view, const std::array<std::int32_t, N>& values, FieldFormat format,
                const char*)
    {
        // N is fixed by the type but still goes ahead of the points, so 4 points take 4 + 16 = 20
        // bytes.
        m_writer.writeInt32(static_cast<std::int32_t>(N));
        for (const std::int32_t value : values) {
            point({}, value, format);
        }
    }

private:
    // Integers go out as their bits at their own width; the sign plays no part.
    template <typename T> void put(const T& value)
    {
        // bool has to be tested before the sizes, as it would otherwise match an integer branch.
        if constexpr (std::is_same_v<T, bool>) {
            m_writer.writeBool(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            m_writer.writeString(value);
        } else if constexpr (sizeof(T) == 1) {
            m_writer.writeUInt8(static_cast<std::uint8_t>(value));
        } else if constexpr (sizeof(T) == 2) {
            m_writer.writeUInt16(static_cast<std::uint16_t>(value));
        } else if constexpr (sizeof(T) == 4) {
            m_writer.writeUInt32(static_cast<std::uint32_t>(value));
        } else {
            static_assert(sizeof(T) == 8 && std::is_integral_v<T>, "no binary form for this type");
            m_writer.writeInt64(static_cast<std::int64_t>(value));
        }
    }

    BinaryWriter& m_writer;
};

} // namespace quorva::io::serialization
