#pragma once

#include <cstdint>
#include <string>

namespace quorva::com::server {

// Settings of the UDP result sender (section "UDPSender" of config.xml).
struct UDPSenderConfig {
    bool AutoDistribute = false;
    std::string DestinationAddress = "127.0.0.1"; // dotted IPv4
    std::uint16_t DestinationPort = 7455;
};

} // namespace quorva::com::server
