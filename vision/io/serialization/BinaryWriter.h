#pragma once

#include "vision/io/serialization/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorva::io::serialization {

// Writes the fields of a binary body one after the other: integers little-endian at their
// width, bool as one byte 0 or 1, string as int32 length and the bytes without terminator.
class BinaryWriter {
public:
    explicit BinaryWriter(ByteSink& sink) : m_sink(sink) {}
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void writeInt8(std::int8_t value);
    void writeUInt8(std::uint8_t value);
    void writeInt16(std::int16_t value);
    void writeUInt16(std::uint16_t value);
    void writeInt32(std::int32_t value);
    void writeUInt32(std::uint32_t value);
    void writeInt64(std::int64_t value);
    void writeBool(bool value);
    // Throws SerializationException for a text longer than BinaryReader::MaxStringLength, which
    // no reader would take.
    void writeString(std::string_view text);
    void writeBytes(const std::uint8_t* data, std::size_t length);

    ByteSink& sink() { return m_sink; }

private:
    ByteSink& m_sink;
};

} // namespace quorva::io::serialization
