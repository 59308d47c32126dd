/*
 * Packs the results of one frame into a little-endian byte string that is ready to send. The
 * header comes first, then one fixed-size record per object, and the checksum goes last because it
 * covers everything written before it. Nothing is kept between calls.
 */
#include "server/UDPDatagram.h"

#include <algorithm>

#include "server/LittleEndian.h"
#include "vision/Version.h"

namespace quorva::com::server {

std::string UDPDatagram::build(const std::vector<ObjectResult>& results)
{
    const quorva::Version& version = quorva::Version::singleton();
    const std::size_t n = std::min(results.size(), MaxObjects);
    std::string datagram = "Quorva";
    // The header is 6 + 3 + 4 + 1 + 2 = 16 bytes; two objects need 16 + 80 + 1 = 97.
    datagram.reserve(HeaderSize + RecordSize * n + 1);
    appendLittleEndian<std::uint8_t>(datagram, static_cast<std::uint8_t>(version.major()));
    appendLittleEndian<std::uint8_t>(datagram, static_cast<std::uint8_t>(version.minor()));
    appendLittleEndian<std::uint8_t>(datagram, static_cast<std::uint8_t>(version.patch()));
    appendLittleEndian<std::int32_t>(datagram, version.build());
    appendLittleEndian<std::uint8_t>(datagram, 1);
    appendLittleEndian<std::int16_t>(datagram, static_cast<std::int16_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const ObjectResult& r = results[i];
        appendLittleEndian<std::int16_t>(datagram, r.templateId);
        // Positions carry 21 fractional bits, so 1048576 goes out as 0.5; rotations and heights
        // carry 15, so there 16384 is 0.5.
        appendLittleEndian<float>(datagram, static_cast<float>(r.positionX) / 2097152.0f);
        appendLittleEndian<float>(datagram, static_cast<float>(r.positionY) / 2097152.0f);
        appendLittleEndian<float>(datagram, static_cast<float>(r.rotation) / 32768.0f);
        appendLittleEndian<float>(datagram, static_cast<float>(r.height) / 32768.0f);
        appendLittleEndian<float>(datagram, static_cast<float>(r.gripRotation) / 32768.0f);
        appendLittleEndian<float>(datagram, static_cast<float>(r.gripHeight) / 32768.0f);
        // The id and six floats take 26 bytes; 14 zero bytes fill the record up to RecordSize.
        datagram.append(14, '\0');
    }
    appendLittleEndian<std::uint8_t>(datagram, checksum(datagram.data(), datagram.size()));
    return datagram;
}

std::uint8_t UDPDatagram::checksum(const char* data, std::size_t length)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        sum += static_cast<std::uint8_t>(data[i]);
    }
    // A sum of 300 keeps 44 as its low byte, and the result is 255 - 44 = 211.
    return static_cast<std::uint8_t>(~sum & 0xffu);
}

} // namespace quorva::com::server
