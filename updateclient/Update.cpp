/*
 * Manages one connection to the update service and passes version and password calls to its
 * device. The connection state is created by connect, opened by reconnect and dropped by
 * disconnect; the calls in between need an open device. Web service exceptions from opening and
 * from these calls don't reach the caller but become false or -1.
 */
#include "updateclient/Update.h"

#include "updateclient/UpdateDevice.h"
#include "updateclient/UpdatePrivate.h"
#include "updateclient/webservice/WebServiceException.h"
#include "updateclient/webservice/client/SoapCache.h"

#include <iostream>
#include <utility>

namespace kelm::update::client {

using kelm::webservice::WebServiceException;

Update::Update() = default;

Update::~Update()
{
    m_private.reset();
    m_connectionClosedCb = nullptr;
}

// Refused while connection state exists, because the device receives the callback in reconnect,
// before it is opened. It has to be set before connect or after disconnect.
bool Update::setConnectionClosedCb(std::function<void()> callback)
{
    if (m_private) {
        return false;
    }
    m_connectionClosedCb = std::move(callback);
    return true;
}

bool Update::connect(const ConnectionParameters& parameters)
{
    // Repeating connect with equal parameters on an open device keeps the connection. Different
    // parameters close the old device first.
    if (m_private && m_private->m_device && m_private->m_device->isOpen() &&
        m_private->m_parameters == parameters) {
        return true;
    }
    if (m_private && !(m_private->m_parameters == parameters)) {
        disconnect();
    }
    // Same parameters, but the device is gone or closed: start afresh.
    m_private.reset();

    try {
        m_private = std::make_unique<UpdatePrivate>(parameters);
    } catch (const WebServiceException&) {
        return false;
    }
    // Must come before reconnect, which asks the manager for a device by this type name.
    m_private->m_deviceManager.addDeviceType(UpdateDevice::typeName(), &createUpdateDevice);
    if (!parameters.userName.empty() && !m_private->m_deviceManager.soapCache().isSecure()) {
        std::cerr << "Update service: an authenticated connection needs an HTTPS endpoint; "
                     "credentials are not sent in clear."
                  << std::endl;
        return false;
    }
    return reconnect();
}

// Can be repeated after a failed attempt, as the parameters and the manager stay in place until
// disconnect. An open device is left alone.
bool Update::reconnect()
{
    if (!m_private) {
        return false;
    }
    if (m_private->m_device && m_private->m_device->isOpen()) {
        return true;
    }
    try {
        auto& manager = m_private->m_deviceManager;
        if (!manager.isReachable()) {
            return false;
        }
        m_private->m_device =
            std::dynamic_pointer_cast<UpdateDevice>(manager.createDevice(UpdateDevice::typeName()));
        // The cast yields null if the manager returned no device or one of another type.
        if (!m_private->m_device) {
            return false;
        }
        m_private->m_device->setConnectionClosedCb(m_connectionClosedCb);
        const ConnectionParameters& p = m_private->m_parameters;
        // An empty user name selects the anonymous open, and the password is then ignored.
        if (p.userName.empty()) {
            m_private->m_device->open();
        } else {
            m_private->m_device->openAuthenticated(p.userName, p.password);
        }
        return true;
    } catch (const WebServiceException&) {
        return false;
    }
}

void Update::disconnect()
{
    if (!m_private) {
        return;
    }
    if (m_private->m_device) {
        m_private->m_device->close();
    }
    m_private.reset();
}

bool Update::isConnected() const
{
    return m_private && m_private->m_device && m_private->m_device->isOpen();
}

int Update::getVersionInfo2(const std::string& id, int* major, int* minor, int* patch, int* build,
                            std::string* link, std::string* password, std::string* changes)
{
    // The same -1 stands for a missing connection and for a web service exception; otherwise the
    // device's own return value is passed through.
    if (!isConnected()) {
        return -1;
    }
    try {
        return m_private->m_device->getVersionInfo2(id, major, minor, patch, build, link, password,
                                                    changes);
    } catch (const WebServiceException&) {
        return -1;
    }
}

int Update::setVersionInfo2(const std::string& id, int major, int minor, int patch, int build,
                            const std::string& link, const std::string& password,
                            const std::string& changes)
{
    if (!isConnected()) {
        return -1;
    }
    try {
        return m_private->m_device->setVersionInfo2(id, major, minor, patch, build, link, password,
                                                    changes);
    } catch (const WebServiceException&) {
        return -1;
    }
}

int Update::setUserPassword(const std::string& userId, const std::string& ownPassword,
                            const std::string& newPassword)
{
    if (!isConnected()) {
        return -1;
    }
    // Needed in addition to the check in connect, which lets anonymous connections use an endpoint
    // without HTTPS.
    if (!m_private->m_deviceManager.soapCache().isSecure()) {
        std::cerr << "Update service: a password change needs an HTTPS endpoint; passwords are "
                     "not sent in clear."
                  << std::endl;
        return -1;
    }
    try {
        return m_private->m_device->setUserPassword(userId, ownPassword, newPassword);
    } catch (const WebServiceException&) {
        return -1;
    }
}

} // namespace kelm::update::client
