/*
 * Breaks values into bytes for a ByteSink, in the form BinaryReader takes back. Signed integers
 * are written through the unsigned method of their width, so -1 as int32 goes out as four bytes of
 * FF, and the wider integers end in putLittleEndian.
 */
#include "vision/io/serialization/BinaryWriter.h"

#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/SerializationException.h"

#include <array>

namespace quorva::io::serialization {

namespace {

// Sends the lowest byte first, so 0x1234 in 2 bytes goes out as 34 12 (hex); all N bytes reach the
// sink in one call.
template <std::size_t N> void putLittleEndian(ByteSink& sink, std::uint64_t bits)
{
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    sink.write(bytes.data(), N);
}

} // namespace

void BinaryWriter::writeInt8(std::int8_t value)
{
    writeUInt8(static_cast<std::uint8_t>(value));
}

void BinaryWriter::writeUInt8(std::uint8_t value)
{
    m_sink.write(&value, 1);
}

void BinaryWriter::writeInt16(std::int16_t value)
{
    writeUInt16(static_cast<std::uint16_t>(value));
}

void BinaryWriter::writeUInt16(std::uint16_t value)
{
    putLittleEndian<2>(m_sink, value);
}

void BinaryWriter::writeInt32(std::int32_t value)
{
    writeUInt32(static_cast<std::uint32_t>(value));
}

void BinaryWriter::writeUInt32(std::uint32_t value)
{
    putLittleEndian<4>(m_sink, value);
}

void BinaryWriter::writeInt64(std::int64_t value)
{
    putLittleEndian<8>(m_sink, static_cast<std::uint64_t>(value));
}

void BinaryWriter::writeBool(bool value)
{
    writeUInt8(value ? 1 : 0);
}

void BinaryWriter::writeString(std::string_view text)
{
    // Checked before the length is written, so a refused text leaves nothing in the sink; the
    // limit also keeps the length within int32.
    if (text.size() > static_cast<std::size_t>(BinaryReader::MaxStringLength)) {
        throw SerializationException("String too long.");
    }
    // The length counts bytes, not characters: "abc" takes 4 + 3 = 7 bytes.
    writeInt32(static_cast<std::int32_t>(text.size()));
    writeBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void BinaryWriter::writeBytes(const std::uint8_t* data, std::size_t length)
{
    // An empty string_view may hold a null pointer, which is thus not handed to the sink.
    if (length != 0) {
        m_sink.write(data, length);
    }
}

} // namespace quorva::io::serialization
