#pragma once

#include <cstdint>

namespace quorva::com::server {

// Settings of the text command server (section "Telnet" of config.xml).
struct TelnetConfig {
    std::uint32_t Timeout = 0; // idle seconds before a controller is dropped; 0: never
    std::uint16_t Port = 9999;
};

} // namespace quorva::com::server
