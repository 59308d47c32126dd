#pragma once

#include "updateclient/Export.h"

#include <cstdint>
#include <string>

namespace kelm::update::client {

// How to reach the update web service. The caller fills it; the library keeps a copy.
struct KELM_UPDATE_CLIENT_EXPORT ConnectionParameters {
    std::string endpoint;                     // URL of the service
    std::string userName;                     // empty: anonymous open
    std::string password;                     // the user's password (sent only over HTTPS)
    bool useSystemConnectionSettings = false; // carry HTTP with the system's connection settings
    std::string proxyHost; // explicit proxy, used when non-empty and the port is not 0
    std::uint16_t proxyPort = 0;
    std::string proxyUserName; // Basic proxy authorisation when user and password are set
    std::string proxyPassword;

    // All eight fields equal, strings byte for byte.
    bool operator==(const ConnectionParameters& other) const;
};

} // namespace kelm::update::client
