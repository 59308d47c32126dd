#pragma once

#include <cstdint>
#include <string>

namespace quorva::com::server {

// What a camera server is built with: its ports and the folder of its config.xml. The program
// uses the defaults; in-process tests pass free loopback ports and a folder of their own.
struct ServerOptions {
    std::uint16_t configPort = 7453;         // configuration client channel
    std::uint16_t tirselPort = 7454;         // test-tool channel
    std::uint16_t telnetPort = 9999;         // default of the Telnet section
    std::uint16_t udpDestinationPort = 7455; // default of the UDPSender section
    std::uint16_t udpLocalPort = 7756;       // local port the UDP sender binds
    std::string workingDirectory = ".";      // holds config.xml
};

} // namespace quorva::com::server
