/*
 * Turns a record into XML by walking its description, with the visitor calls turned into writes on
 * one XmlWriter. write starts the walk; describe then calls back into field, group, list and the
 * others in the order the elements are to stand. Counts are brought into range before they are
 * written, so that they agree with the items that follow. The writer is held by reference and must
 * outlive the visitor. Element names and order have to match what XmlIn expects, which holds
 * because both walk the same description.
 */
#pragma once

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
#include "vision/io/serialization/RecordDescription.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlWriter.h"

namespace quorva::io::serialization {

// Writes a described record (see RecordDescription.h) into the writer's current element: one
// element per field holding its text, one element per group around its fields.
class XmlOut {
public:
    static constexpr bool Reading = false;

    explicit XmlOut(XmlWriter& writer) : m_writer(writer) {}

    template <typename Record> void write(const Record& record) { describe(*this, record); }

    // The format is chosen at run time, so a pair of type and format that has no case compiles and
    // throws only when the field is written.
    template <typename T>
    void field(std::string_view name, const T& value, FieldFormat format = AsInteger)
    {
        switch (format.kind) {
        case FieldFormat::Kind::Integer:
            writeInteger(name, value);
            return;
        case FieldFormat::Kind::Unsigned:
            if constexpr (std::is_same_v<T, std::int32_t>) {
                // Written by its bits: a member of -1 gives 4294967295, which XmlIn turns back
                // into -1.
                m_writer.writeUInt32(name, static_cast<std::uint32_t>(value));
                return;
            }
            break;
        case FieldFormat::Kind::Fixed:
            if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
                m_writer.writeFixed(name, value, format.fractionBits);
                return;
            }
            break;
        }
        throw SerializationException("No such format for <" + std::string(name) + ">.");
    }

    void point(std::string_view name, std::int32_t packed, FieldFormat format)
    {
        m_writer.writePoint(name, packed, format.fractionBits);
    }

    // Only the entry's name is written; the factory accessor and the error text are there to keep
    // the call the same as for reading.
    template <typename Entry, typename Factory>
    void entry(std::string_view name, const Entry* entry, Factory& (*)(), const char*)
    {
        m_writer.writeString(name, entryName(entry));
    }

    template <typename Body> void group(std::string_view name, Body&& body)
    {
        m_writer.beginElement(name);
        body();
        m_writer.endElement();
    }

    template <typename T>
    void count(std::string_view name, T count, std::int32_t maximum, const char*)
    {
        // Clamped as in forEachUsed, so the number matches the items written after it: with a
        // maximum of 100, a count of 120 is written as 100 and -3 as 0.
        writeInteger(name, static_cast<T>(limits::usedCount(count, maximum)));
    }

    template <typename Item, typename Body>
    void list(std::string_view countName, std::string_view groupName,
              const std::vector<Item>& items, std::int32_t maximum, const char* what, Excess excess,
              Body&& body, const Item& = Item())
    {
        // Comes before the first write, so a refused list leaves no count behind. With KeepNewest,
        // 12 items and a maximum of 10, first is 2: the count is written as 10 and items 2 to 11
        // follow.
        const std::size_t first = firstWritten(items.size(), maximum, what, excess);
        m_writer.writeInt32(countName, static_cast<std::int32_t>(items.size() - first));
        if (!groupName.empty()) {
            m_writer.beginElement(groupName);
        }
        for (std::size_t i = first; i < items.size(); ++i) {
            body(items[i]);
        }
        if (!groupName.empty()) {
            m_writer.endElement();
        }
    }

    void vertices(std::string_view name, const analysis::Polygon& polygon, FieldFormat format)
    {
        // An outline without a point array, or with a negative count, is written as one with no
        // points, so the null pointer never goes out with a count above 0.
        const std::int32_t count =
            polygon.points != nullptr && polygon.count > 0 ? polygon.count : 0;
        m_writer.writePoints(name, polygon.points, count, format.fractionBits);
    }

    template <std::size_t N>
    void points(std::string_view name, const std::array<std::int32_t, N>& values,
                FieldFormat format, const char*)
    {
        // The array type fixes the count at N, the very number XmlIn demands, so nothing needs
        // checking here.
        m_writer.writePoints(name, values.data(), static_cast<std::int32_t>(N),
                             format.fractionBits);
    }

private:
    // Picks the writer call by the exact member type, so the branches must stay in step with
    // readInteger in XmlIn, or a member could be written in a form that is not read back.
    template <typename T> void writeInteger(std::string_view name, const T& value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            m_writer.writeBool(name, value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            m_writer.writeString(name, value);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            m_writer.writeUInt8(name, value);
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
            m_writer.writeInt16(name, value);
        } else if constexpr (std::is_same_v<T, std::uint16_t>) {
            m_writer.writeUInt16(name, value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            m_writer.writeInt32(name, value);
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            m_writer.writeUInt32(name, value);
        } else {
            static_assert(std::is_same_v<T, std::int64_t>, "no XML form for this member type");
            m_writer.writeInt64(name, value);
        }
    }

    XmlWriter& m_writer;
};

} // namespace quorva::io::serialization
