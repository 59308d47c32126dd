/*
 * Builds the pool around a prototype context and tests the endpoint's scheme.
 */
#include "updateclient/webservice/client/SoapCache.h"

#include <cctype>
#include <memory>

namespace kelm::webservice::client {

SoapCache::SoapCache(const struct soap& base, const std::string& url, bool systemTransport)
    : Cache(std::make_unique<SoapItem>(base)), m_url(url), m_systemTransport(systemTransport)
{
}

bool SoapCache::isSecure() const
{
    // sizeof counts the terminating null, so 6 characters are compared; the length test keeps a
    // shorter URL from being indexed past its end.
    static constexpr char Scheme[] = "https:";
    if (m_url.size() < sizeof(Scheme) - 1) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < sizeof(Scheme); ++i) {
        if (std::tolower(static_cast<unsigned char>(m_url[i])) != Scheme[i]) {
            return false;
        }
    }
    return true;
}

} // namespace kelm::webservice::client
