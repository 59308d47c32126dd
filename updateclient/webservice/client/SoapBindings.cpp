#include "updateclient/webservice/client/SoapBindings.h"

// The gSOAP runtime resolves the global table `namespaces` from its host, so it stays visible.
#pragma GCC visibility push(default)
#include "DeviceManager.nsmap"
#pragma GCC visibility pop

namespace kelm::webservice::client {

struct Namespace* serviceNamespaces()
{
    return namespaces;
}

} // namespace kelm::webservice::client
