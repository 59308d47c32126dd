/*
 * Checks the limits for configured values: a port comes back as itself or as an empty result, and
 * a destination address is simply accepted or refused.
 */
#include "server/ConfigValues.h"

#include <gtest/gtest.h>

namespace {

using quorva::com::server::ConfigValues;

TEST(ConfigValuesTest, PortsOutsideTheRangeAreRefused)
{
    EXPECT_EQ(ConfigValues::port(7453), 7453);
    EXPECT_EQ(ConfigValues::port(65535), 65535);
    EXPECT_EQ(ConfigValues::port(1), 1);
    // Cut to 16 bits, -1 and 4294967295 would both become the valid port 65535, so the range has
    // to be checked on the wide value.
    for (const std::int64_t bad : {0LL, -1LL, 65536LL, 4294967295LL}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ConfigValues::port(bad));
    }
}

TEST(ConfigValuesTest, DestinationAddresses)
{
    struct Row {
        const char* address;
        bool usable;
    };
    // An address ending in 255 is accepted; only the one with 255 in all four places is refused as
    // broadcast. Text must be exactly four octets, so even a trailing space fails.
    const Row rows[] = {{"127.0.0.1", true},  {"192.168.1.20", true},
                        {"10.0.0.255", true}, {"255.255.255.255", false},
                        {"0.0.0.0", false},   {"256.1.1.1", false},
                        {"localhost", false}, {"", false},
                        {"1.2.3", false},     {"1.2.3.4 ", false},
                        {"::1", false},       {"127.0.0.1.1", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(ConfigValues::isUsableDestination(row.address), row.usable);
    }
}

} // namespace
