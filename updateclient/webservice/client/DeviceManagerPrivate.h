#pragma once

#include "updateclient/webservice/Descriptor.h"
#include "updateclient/webservice/client/DeviceManager.h"
#include "updateclient/webservice/client/SoapCache.h"
#include "updateclient/webservice/client/SoapItem.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelm::webservice::client {

// The device manager's state. The base context points into the strings, and the pool's
// contexts share the base context's TLS set-up, so the members are declared in the order of
// their dependencies (and destroyed the other way round).
class DeviceManagerPrivate {
public:
    std::string m_endpoint;
    std::string m_proxyHost;
    std::string m_proxyUserName;
    std::string m_proxyPassword;
    std::optional<SoapItem> m_base;
    std::optional<SoapCache> m_pool;
    std::map<std::string, DeviceFactory> m_registry;
    std::vector<Descriptor> m_devices;
};

} // namespace kelm::webservice::client
