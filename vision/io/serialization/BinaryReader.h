#pragma once

#include "vision/io/serialization/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorva::io::serialization {

// Reads the fields written by BinaryWriter. The source throws when the data ends early; a
// string length outside 0..MaxStringLength is a SerializationException before anything is
// allocated.
class BinaryReader {
public:
    // Longest string a body may carry (factory names, log texts), in bytes.
    static constexpr std::int32_t MaxStringLength = 1 << 20;

    explicit BinaryReader(ByteSource& source) : m_source(source) {}
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    std::int8_t readInt8();
    std::uint8_t readUInt8();
    std::int16_t readInt16();
    std::uint16_t readUInt16();
    std::int32_t readInt32();
    std::uint32_t readUInt32();
    std::int64_t readInt64();
    // Any non-zero byte is true.
    bool readBool();
    std::string readString();
    // Delivers exactly `length` bytes.
    void readBytes(std::uint8_t* data, std::size_t length);

    ByteSource& source() { return m_source; }

private:
    ByteSource& m_source;
};

} // namespace quorva::io::serialization
