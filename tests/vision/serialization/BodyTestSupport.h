/*
 * Supports tests of binary serialization bodies. One helper runs a writer callback against a
 * memory sink and hands back the bytes, and its counterpart runs a reader over bytes and checks
 * that none are left. A chained builder lays out expected bytes by hand, while seeded factories
 * and field-by-field comparisons supply polygons and descriptors and check them after a round
 * trip.
 */
#pragma once

#include "vision/analysis/FourierDescriptor.h"
#include "vision/analysis/Polygon.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/MemorySource.h"
#include "vision/util/FixedPoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bodytest {

using Bytes = std::vector<std::uint8_t>;

// What the writer callback puts into a memory sink.
inline Bytes written(const std::function<void(quorva::io::serialization::BinaryWriter&)>& write)
{
    quorva::io::serialization::MemorySink sink;
    quorva::io::serialization::BinaryWriter writer(sink);
    write(writer);
    return sink.take();
}

// Reads a body with `read` and expects every byte to be consumed.
template <typename Read> auto readAll(const Bytes& bytes, Read read)
{
    quorva::io::serialization::MemorySource source(bytes);
    quorva::io::serialization::BinaryReader reader(source);
    auto result = read(reader);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function and this one
    // returns the result. If `read` throws, the exception passes through and this check is
    // skipped.
    EXPECT_TRUE(source.atEnd()) << source.remaining() << " bytes left";
    return result;
}

// Lays out expected bytes field by field, as the body tables list them. Deliberately a
// separate little-endian encoder, so the tables do not depend on the writer under test.
class Layout {
public:
    Layout& u8(std::uint32_t v)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(v & 0xffU));
        return *this;
    }
    Layout& i16(std::int32_t v) { return le(static_cast<std::uint32_t>(v), 2); }
    // Takes 64 bits so that callers can pass sizes and out-of-range claims without a cast; the low
    // four bytes are kept.
    Layout& i32(std::int64_t v) { return le(static_cast<std::uint64_t>(v), 4); }
    Layout& i64(std::int64_t v) { return le(static_cast<std::uint64_t>(v), 8); }
    Layout& boolean(bool v) { return u8(v ? 1 : 0); }
    // Four-byte length, then the characters with no terminator: "ab" becomes 02 00 00 00 61 62.
    Layout& str(const std::string& s)
    {
        i32(static_cast<std::int64_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    Layout& raw(const Bytes& b)
    {
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
        return *this;
    }
    Layout& point(std::int32_t x, std::int32_t y) { return i16(x).i16(y); }
    const Bytes& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }

private:
    // Emits the low `width` bytes, lowest first. Negative values arrive converted to unsigned,
    // which keeps their two's complement bits: i16(-2) gives FE FF. `width` must not exceed 8, or
    // the shift would reach the size of the type.
    Layout& le(std::uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i) {
            m_bytes.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xffU));
        }
        return *this;
    }
    Bytes m_bytes;
};

// Derives every field from `seed`, so swapped or lost fields show up in a comparison. Seed 1 gives
// Length 1001, Left -11, Right 31 and point 2 at (13, -1); the negative values also exercise sign
// handling.
inline quorva::analysis::Polygon makePolygon(std::int32_t seed, std::int32_t count)
{
    using quorva::util::packPoint;
    quorva::analysis::Polygon polygon;
    polygon.Position = packPoint(static_cast<std::int16_t>(seed), static_cast<std::int16_t>(-seed));
    polygon.Length = 1000 + seed;
    polygon.Left = static_cast<std::int16_t>(-10 - seed);
    polygon.Top = static_cast<std::int16_t>(-20 - seed);
    polygon.Right = static_cast<std::int16_t>(30 + seed);
    polygon.Bottom = static_cast<std::int16_t>(40 + seed);
    polygon.allocate(count);
    for (std::int32_t i = 0; i < count; ++i) {
        polygon.points[i] =
            packPoint(static_cast<std::int16_t>(i * 7 - seed), static_cast<std::int16_t>(seed - i));
    }
    return polygon;
}

// Gives each coefficient its own pair: with seed 2, coefficient 3 is (5, -302), Rotation is 7 and
// PolygonLength is 12.
inline quorva::analysis::FourierDescriptor makeDescriptor(std::int32_t seed)
{
    quorva::analysis::FourierDescriptor descriptor;
    for (std::size_t i = 0; i < descriptor.coefficients.size(); ++i) {
        const auto k = static_cast<std::int32_t>(i);
        descriptor.coefficients[i] = quorva::util::packComplex(
            static_cast<std::int16_t>(seed + k), static_cast<std::int16_t>(-seed - 100 * k));
    }
    descriptor.Rotation = seed * 3 + 1;
    descriptor.PolygonLength = seed * 5 + 2;
    return descriptor;
}

inline void expectSamePolygon(const quorva::analysis::Polygon& a,
                              const quorva::analysis::Polygon& b)
{
    EXPECT_EQ(a.Position, b.Position);
    EXPECT_EQ(a.Length, b.Length);
    EXPECT_EQ(a.Left, b.Left);
    EXPECT_EQ(a.Top, b.Top);
    EXPECT_EQ(a.Right, b.Right);
    EXPECT_EQ(a.Bottom, b.Bottom);
    // Stops here on a mismatch, since the loop indexes both point arrays up to a.count.
    ASSERT_EQ(a.count, b.count);
    for (std::int32_t i = 0; i < a.count; ++i) {
        EXPECT_EQ(a.points[i], b.points[i]) << "point " << i;
    }
}

inline void expectSameDescriptor(const quorva::analysis::FourierDescriptor& a,
                                 const quorva::analysis::FourierDescriptor& b)
{
    EXPECT_EQ(a.coefficients, b.coefficients);
    EXPECT_EQ(a.Rotation, b.Rotation);
    EXPECT_EQ(a.PolygonLength, b.PolygonLength);
}

} // namespace bodytest
