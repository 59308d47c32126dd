#pragma once

#include "updateclient/core/memory/Cache.h"
#include "updateclient/webservice/client/SoapItem.h"

#include <string>

struct soap;

namespace kelm::webservice::client {

// The pool of gSOAP contexts of one device manager, with the endpoint every call goes to and the
// manager's choice of transport.
class SoapCache : public kelm::core::memory::Cache<SoapItem> {
public:
    // The prototype is a copy of `base`; `url` must outlive the pool. With systemTransport the
    // calls go through the system's connection settings instead of gSOAP's own transport.
    SoapCache(const struct soap& base, const std::string& url, bool systemTransport);

    const char* url() const { return m_url.c_str(); }
    // True when the endpoint's scheme is HTTPS (case-insensitive).
    bool isSecure() const;
    bool systemTransport() const { return m_systemTransport; }

private:
    const std::string& m_url;
    const bool m_systemTransport;
};

} // namespace kelm::webservice::client
