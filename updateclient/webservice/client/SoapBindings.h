#pragma once

// The generated client bindings of the update service's messages (built from
// updateclient/UpdateService.gsoap.h).
#include "soapH.h"

namespace kelm::webservice::client {

// The namespace table of the service's messages.
struct Namespace* serviceNamespaces();

} // namespace kelm::webservice::client
