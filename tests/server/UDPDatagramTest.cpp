/*
 * Checks the bytes that UDPDatagram::build produces, without any socket. A datagram is a 16-byte
 * header ending in the record count, then 40 bytes per object and one checksum byte. The tests
 * cover the empty list, the scaling of the fields, the checksum and the limit on records.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/UDPDatagram.h"

namespace {

using quorva::com::server::ObjectResult;
using quorva::com::server::UDPDatagram;

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!text.empty()) {
            text.push_back(' ');
        }
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

// Copies the bytes because the floats are not aligned: the first one sits at offset 16 + 2 = 18.
float floatAt(const std::string& bytes, std::size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(UDPDatagramTest, EmptyFrameIsSeventeenBytes)
{
    const std::string datagram = UDPDatagram::build({});
    // The 16 header bytes sum to 1044, whose low byte is 0x14; its complement is the final 0xeb.
    EXPECT_EQ(hex(datagram), "51 75 6f 72 76 61 01 07 00 7b df 32 01 01 00 00 eb");
}

TEST(UDPDatagramTest, RecordsCarryPositionRotationAndTemplateValues)
{
    ObjectResult matched;
    matched.templateId = 7;
    matched.positionX = 3 * 2097152 / 2; // 1.5
    matched.positionY = -2097152;        // -1.0
    matched.rotation = 16384;            // 0.5 rad
    matched.height = 32768 * 3;
    matched.gripRotation = -8192;
    matched.gripHeight = 4096;
    ObjectResult unmatched;
    unmatched.positionX = 2097152 / 4;
    unmatched.rotation = -32768;

    const std::string d = UDPDatagram::build({matched, unmatched});
    ASSERT_EQ(d.size(), 16u + 80u + 1u);
    EXPECT_EQ(static_cast<unsigned char>(d[14]), 2);
    EXPECT_EQ(d[15], 0);
    struct Expected {
        std::int16_t id;
        float values[6];
    };
    // Positions are divided by 2097152 and the other values by 32768. These results are exact in
    // binary, so plain equality works. The second id is the default of an ObjectResult.
    const Expected rows[2] = {{7, {1.5f, -1.0f, 0.5f, 3.0f, -0.25f, 0.125f}},
                              {-1, {0.25f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f}}};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const std::size_t base = 16 + 40 * static_cast<std::size_t>(r);
        std::int16_t id;
        std::memcpy(&id, d.data() + base, 2);
        EXPECT_EQ(id, rows[r].id);
        for (int f = 0; f < 6; ++f) {
            EXPECT_EQ(floatAt(d, base + 2 + 4 * static_cast<std::size_t>(f)), rows[r].values[f]);
        }
        // The id and six floats fill 2 + 24 = 26 of the 40 bytes, and the rest must be zero.
        EXPECT_EQ(d.substr(base + 26, 14), std::string(14, '\0'));
    }
}

TEST(UDPDatagramTest, ChecksumMakesTheByteSumAllOnes)
{
    for (std::size_t n : {0u, 1u, 13u, 25u}) {
        SCOPED_TRACE(n);
        std::vector<ObjectResult> results(n);
        for (std::size_t i = 0; i < n; ++i) {
            results[i].templateId = static_cast<std::int16_t>(i);
            results[i].positionX = static_cast<std::int32_t>(i * 99991u);
        }
        const std::string d = UDPDatagram::build(results);
        unsigned sum = 0;
        // Stops before the last byte, which is the checksum itself.
        for (std::size_t i = 0; i + 1 < d.size(); ++i) {
            sum += static_cast<unsigned char>(d[i]);
        }
        EXPECT_EQ(static_cast<unsigned char>(d.back()), static_cast<unsigned char>(~sum & 0xff));
    }
}

TEST(UDPDatagramTest, AtMostTwentyFiveRecords)
{
    // Five of the 30 records are dropped: 16 + 25 x 40 + 1 = 1017.
    const std::string d = UDPDatagram::build(std::vector<ObjectResult>(30));
    EXPECT_EQ(d.size(), 1017u);
    EXPECT_EQ(static_cast<unsigned char>(d[14]), 25);
}

} // namespace
