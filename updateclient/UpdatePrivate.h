#pragma once

#include "updateclient/ConnectionParameters.h"
#include "updateclient/UpdateDevice.h"
#include "updateclient/webservice/client/DeviceManager.h"

#include <memory>

namespace kelm::update::client {

// One connection of an Update object. Destroyed in reverse order: the device first (its last
// owner closes it), then the manager, then the parameters.
class UpdatePrivate {
public:
    explicit UpdatePrivate(const ConnectionParameters& parameters);

    ConnectionParameters m_parameters;
    kelm::webservice::client::DeviceManager m_deviceManager;
    std::shared_ptr<UpdateDevice> m_device;
};

} // namespace kelm::update::client
