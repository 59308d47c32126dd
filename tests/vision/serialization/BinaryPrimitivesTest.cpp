/*
 * Checks the encoding of single values on which larger records are built: little-endian integers,
 * one-byte flags, and strings as a 32-bit length followed by the raw bytes. A BinaryWriter puts
 * values into a MemorySink, whose bytes are compared directly or given to a MemorySource read
 * through a BinaryReader. The bytes carry no type information, so reads have to repeat the order
 * and widths of the writes. Successive reads share the position of the source, and malformed or
 * short input is reported by SerializationException.
 */
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/MemorySink.h"
#include "vision/io/serialization/MemorySource.h"
#include "vision/io/serialization/SerializationException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using quorva::io::serialization::BinaryReader;
using quorva::io::serialization::BinaryWriter;
using quorva::io::serialization::MemorySink;
using quorva::io::serialization::MemorySource;
using quorva::io::serialization::SerializationException;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The bytes are taken while the writer still exists and without a flush, so the writer must pass
// its output on to the sink at once.
Bytes written(const std::function<void(BinaryWriter&)>& write)
{
    MemorySink sink;
    BinaryWriter writer(sink);
    write(writer);
    return sink.take();
}

} // namespace

TEST(BinaryWriter, EachWidthIsLittleEndian)
{
    struct Row {
        const char* name;
        std::function<void(BinaryWriter&)> write;
        Bytes expected;
    };
    // Negative numbers are in two's complement: -2 is fe in one byte and fe ff in two. A string
    // has no terminator, and its length stands in front even when it is zero.
    const std::vector<Row> rows = {
        {"int8 -2", [](BinaryWriter& w) { w.writeInt8(-2); }, {0xfe}},
        {"uint8 200", [](BinaryWriter& w) { w.writeUInt8(200); }, {0xc8}},
        {"int16 -2", [](BinaryWriter& w) { w.writeInt16(-2); }, {0xfe, 0xff}},
        {"uint16 0x1234", [](BinaryWriter& w) { w.writeUInt16(0x1234); }, {0x34, 0x12}},
        {"int32 min",
         [](BinaryWriter& w) { w.writeInt32(std::numeric_limits<std::int32_t>::min()); },
         {0x00, 0x00, 0x00, 0x80}},
        {"int32 20111227",
         [](BinaryWriter& w) { w.writeInt32(20111227); },
         {0x7b, 0xdf, 0x32, 0x01}},
        {"uint32 0xdeadbeef",
         [](BinaryWriter& w) { w.writeUInt32(0xdeadbeefU); },
         {0xef, 0xbe, 0xad, 0xde}},
        {"int64 -1",
         [](BinaryWriter& w) { w.writeInt64(-1); },
         {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"int64 0x0102030405060708",
         [](BinaryWriter& w) { w.writeInt64(0x0102030405060708LL); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"bools",
         [](BinaryWriter& w) {
             w.writeBool(true);
             w.writeBool(false);
         },
         {0x01, 0x00}},
        {"string",
         [](BinaryWriter& w) { w.writeString("ab"); },
         {0x02, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"empty string", [](BinaryWriter& w) { w.writeString(""); }, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(written(row.write), row.expected);
    }
}

TEST(BinaryReader, ExtremesOfEveryWidthRoundTrip)
{
    using L8 = std::numeric_limits<std::int8_t>;
    using L16 = std::numeric_limits<std::int16_t>;
    using LU16 = std::numeric_limits<std::uint16_t>;
    using L32 = std::numeric_limits<std::int32_t>;
    using LU32 = std::numeric_limits<std::uint32_t>;
    using L64 = std::numeric_limits<std::int64_t>;
    const Bytes bytes = written([](BinaryWriter& w) {
        w.writeInt8(L8::min());
        w.writeInt8(L8::max());
        w.writeUInt8(255);
        w.writeInt16(L16::min());
        w.writeInt16(L16::max());
        w.writeUInt16(LU16::max());
        w.writeInt32(L32::min());
        w.writeInt32(L32::max());
        w.writeUInt32(LU32::max());
        w.writeInt64(L64::min());
        w.writeInt64(L64::max());
        // The explicit length is needed because a string built from the literal alone would stop
        // at the zero byte. The length prefix lets that byte travel as ordinary text.
        w.writeString(std::string("a\0b", 3));
    });
    MemorySource source(bytes);
    BinaryReader reader(source);
    EXPECT_EQ(reader.readInt8(), L8::min());
    EXPECT_EQ(reader.readInt8(), L8::max());
    EXPECT_EQ(reader.readUInt8(), 255);
    EXPECT_EQ(reader.readInt16(), L16::min());
    EXPECT_EQ(reader.readInt16(), L16::max());
    EXPECT_EQ(reader.readUInt16(), LU16::max());
    EXPECT_EQ(reader.readInt32(), L32::min());
    EXPECT_EQ(reader.readInt32(), L32::max());
    EXPECT_EQ(reader.readUInt32(), LU32::max());
    EXPECT_EQ(reader.readInt64(), L64::min());
    EXPECT_EQ(reader.readInt64(), L64::max());
    EXPECT_EQ(reader.readString(), std::string("a\0b", 3));
    // The integers take 37 bytes and the string 4 + 3, so exactly 44 bytes must have been
    // consumed.
    EXPECT_TRUE(source.atEnd());
}

TEST(BinaryReader, AnyNonZeroByteIsTrue)
{
    const Bytes bytes = {0x00, 0x01, 0x02, 0x80, 0xff};
    MemorySource source(bytes);
    BinaryReader reader(source);
    EXPECT_FALSE(reader.readBool());
    // The writer emits only 0 and 1, but the reader also takes 2, 0x80 and 0xff as true.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(reader.readBool());
    }
}

TEST(BinaryReader, HostileStringsAndShortDataThrow)
{
    struct Row {
        const char* name;
        Bytes bytes;
    };
    // Lengths are signed, so four ff bytes mean -1. The fourth row promises five characters and
    // supplies two, while the last two rows fail before the length itself is complete.
    const std::vector<Row> rows = {
        {"negative length", {0xff, 0xff, 0xff, 0xff}},
        {"length above the cap", {0x01, 0x00, 0x10, 0x00}},
        {"int32 max length", {0xff, 0xff, 0xff, 0x7f}},
        {"length longer than the data", {0x05, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"length cut short", {0x05, 0x00}},
        {"nothing", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemorySource source(row.bytes);
        BinaryReader reader(source);
        EXPECT_THROW(reader.readString(), SerializationException);
    }
}

// The cap is inclusive: a string of exactly MaxStringLength passes both writer and reader, and one
// more character is refused in the next test.
TEST(BinaryReader, StringAtTheCapIsAccepted)
{
    const std::string text(static_cast<std::size_t>(BinaryReader::MaxStringLength), 'x');
    const Bytes bytes = written([&](BinaryWriter& w) { w.writeString(text); });
    MemorySource source(bytes);
    BinaryReader reader(source);
    EXPECT_EQ(reader.readString(), text);
}

TEST(BinaryWriter, RefusesStringsNoReaderTakes)
{
    MemorySink sink;
    BinaryWriter writer(sink);
    const std::string text(static_cast<std::size_t>(BinaryReader::MaxStringLength) + 1, 'x');
    EXPECT_THROW(writer.writeString(text), SerializationException);
    // The length is checked before anything is written, so a refused string leaves not even its
    // prefix in the sink.
    EXPECT_EQ(sink.size(), 0u);
}

TEST(MemorySource, ReadPastTheEndThrowsAndKeepsPosition)
{
    const Bytes bytes = {1, 2, 3};
    MemorySource source(bytes);
    BinaryReader reader(source);
    EXPECT_EQ(reader.readUInt16(), 0x0201);
    // Four bytes are wanted and one is left. The failed read consumes nothing, so the position
    // stays at 2 and the remaining 3 can still be read as a single byte.
    EXPECT_THROW(reader.readInt32(), SerializationException);
    EXPECT_EQ(source.position(), 2u);
    EXPECT_EQ(reader.readUInt8(), 3);
    EXPECT_THROW(reader.readUInt8(), SerializationException);
}
