/*
 * Range and address checks that decide whether a configured value is accepted.
 */
#include "server/ConfigValues.h"

#include <arpa/inet.h>

namespace quorva::com::server {

std::optional<std::uint16_t> ConfigValues::port(std::int64_t value)
{
    if (value < 1 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

bool ConfigValues::isUsableDestination(const std::string& address)
{
    in_addr parsed{};
    if (address.size() > 15 || ::inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return false;
    }
    // Both excluded values read the same in either byte order.
    const std::uint32_t host = ntohl(parsed.s_addr);
    return host != 0 && host != 0xffffffffu;
}

} // namespace quorva::com::server
