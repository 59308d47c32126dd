/*
 * Compares two parameter sets field by field, so that a difference in the password or proxy port
 * alone, say 8080 against 3128, makes them unequal.
 */
#include "updateclient/ConnectionParameters.h"

namespace kelm::update::client {

bool ConnectionParameters::operator==(const ConnectionParameters& other) const
{
    return endpoint == other.endpoint && userName == other.userName && password == other.password &&
           useSystemConnectionSettings == other.useSystemConnectionSettings &&
           proxyHost == other.proxyHost && proxyPort == other.proxyPort &&
           proxyUserName == other.proxyUserName && proxyPassword == other.proxyPassword;
}

} // namespace kelm::update::client
