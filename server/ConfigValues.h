#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorva::com::server {

// Checks of values read from config.xml, so a damaged or hand-edited file cannot hand the
// servers a port or address they cannot use.
class ConfigValues {
public:
    // The port when it lies in 1..65535.
    static std::optional<std::uint16_t> port(std::int64_t value);

    // True for a dotted IPv4 address a datagram can be sent to without the broadcast permission:
    // parseable, and neither 0.0.0.0 nor the limited broadcast 255.255.255.255.
    static bool isUsableDestination(const std::string& address);
};

} // namespace quorva::com::server
