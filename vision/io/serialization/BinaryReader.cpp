/*
 * Rebuilds integers, bools, strings and raw blocks from a ByteSource, taking bytes strictly in
 * order. Signed reads go through the unsigned read of the same width, and the wider ones through
 * getLittleEndian. Every read moves the source forward, and an exception from it passes straight
 * to the caller with the bytes before it already consumed.
 */
#include "vision/io/serialization/BinaryReader.h"

#include "vision/io/serialization/SerializationException.h"

#include <algorithm>
#include <array>

namespace quorva::io::serialization {

namespace {

// Byte i supplies bits 8i and up, whatever the byte order of the machine: the bytes 34 12 (hex)
// give 0x1234.
template <std::size_t N> std::uint64_t getLittleEndian(ByteSource& source)
{
    std::array<std::uint8_t, N> bytes{};
    source.read(bytes.data(), N);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < N; ++i) {
        // Widened to 64 bits before the shift, because a promoted int could not be shifted by up
        // to 56.
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    return bits;
}

// Strings arrive in pieces of this size, so a claimed length costs memory only as its bytes
// actually come in.
constexpr std::size_t StringChunk = 4096;

} // namespace

std::int8_t BinaryReader::readInt8()
{
    return static_cast<std::int8_t>(readUInt8());
}

std::uint8_t BinaryReader::readUInt8()
{
    std::uint8_t value = 0;
    m_source.read(&value, 1);
    return value;
}

std::int16_t BinaryReader::readInt16()
{
    return static_cast<std::int16_t>(readUInt16());
}

std::uint16_t BinaryReader::readUInt16()
{
    return static_cast<std::uint16_t>(getLittleEndian<2>(m_source));
}

std::int32_t BinaryReader::readInt32()
{
    return static_cast<std::int32_t>(readUInt32());
}

std::uint32_t BinaryReader::readUInt32()
{
    return static_cast<std::uint32_t>(getLittleEndian<4>(m_source));
}

std::int64_t BinaryReader::readInt64()
{
    return static_cast<std::int64_t>(getLittleEndian<8>(m_source));
}

bool BinaryReader::readBool()
{
    return readUInt8() != 0;
}

std::string BinaryReader::readString()
{
    // Both checks come before the conversion to size_t, where a length of -1 would turn into a
    // huge value.
    const std::int32_t length = readInt32();
    if (length < 0) {
        throw SerializationException("Negative string length.");
    }
    if (length > MaxStringLength) {
        throw SerializationException("String too long.");
    }
    std::string text;
    std::size_t left = static_cast<std::size_t>(length);
    // A length of 10000 is read as 4096, 4096 and 1808 bytes; a length of 0 skips the loop and
    // gives an empty string.
    while (left > 0) {
        const std::size_t piece = std::min(left, StringChunk);
        const std::size_t start = text.size();
        text.resize(start + piece);
        // The address is taken anew after each resize, since growing may move the text.
        m_source.read(reinterpret_cast<std::uint8_t*>(text.data() + start), piece);
        left -= piece;
    }
    return text;
}

void BinaryReader::readBytes(std::uint8_t* data, std::size_t length)
{
    if (length != 0) {
        m_source.read(data, length);
    }
}

} // namespace quorva::io::serialization
