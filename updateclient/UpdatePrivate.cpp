/*
 * Copies the parameters, then builds the device manager from that copy, so m_parameters must stay
 * declared before m_deviceManager. m_device starts out empty.
 */
#include "updateclient/UpdatePrivate.h"

namespace kelm::update::client {

UpdatePrivate::UpdatePrivate(const ConnectionParameters& parameters)
    : m_parameters(parameters),
      m_deviceManager(m_parameters.endpoint, m_parameters.useSystemConnectionSettings,
                      m_parameters.proxyHost, m_parameters.proxyPort, m_parameters.proxyUserName,
                      m_parameters.proxyPassword)
{
}

} // namespace kelm::update::client
