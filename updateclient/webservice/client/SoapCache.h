#pragma once

#include "updateclient/core/memory/Cache.h"
#include "updateclient/webservice/client/SoapItem.h"

#include <string>

struct soap;

namespace kelm::webservice::client {

// The pool of gSOAP contexts of one device manager, with the endpoint every call goes to.
class SoapCache : public kelm::core::memory::Cache<SoapItem> {
public:
    // The prototype is a copy of `base`; `url` must outlive the pool.
    SoapCache(const struct soap& base, const std::string& url);

    const char* url() const { return m_url.c_str(); }
    // True when the endpoint's scheme is HTTPS (case-insensitive).
    bool isSecure() const;

private:
    const std::string& m_url;
};

} // namespace kelm::webservice::client
