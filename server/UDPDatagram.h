#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/ObjectResult.h"

namespace quorva::com::server {

// The UDP result datagram of one frame: "Quorva", version major, minor, patch (bytes), build
// (int32), 1, the object count (int16, at most 25), 40 bytes per object, and a checksum byte
// (the complement of the 8-bit sum of all bytes before it). At most 1017 bytes.
class UDPDatagram {
public:
    static constexpr std::size_t MaxObjects = 25;
    static constexpr std::size_t HeaderSize = 16;
    static constexpr std::size_t RecordSize = 40;

    // Builds the datagram of the frame's objects (objects past the 25th are left out).
    static std::string build(const std::vector<ObjectResult>& results);

    // The checksum of the bytes: ~(sum mod 256).
    static std::uint8_t checksum(const char* data, std::size_t length);
};

} // namespace quorva::com::server
