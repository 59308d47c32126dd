/*
 * Performs the update service's own calls: each leases a SOAP context from the shared pool, sends
 * the token obtained on opening and returns the service's status as an int. Opening, keep-alives
 * and closing stay in the base class, which reaches the stored callback through onClosed(). Set
 * the callback before opening, and open before making a call, because the token is 0 until then.
 */
#include "updateclient/UpdateDevice.h"

#include "updateclient/webservice/WebServiceException.h"
#include "updateclient/webservice/client/SoapBindings.h"
#include "updateclient/webservice/client/SoapCache.h"
#include "updateclient/webservice/client/SoapItemLease.h"

#include <utility>

namespace kelm::update::client {

using kelm::webservice::WebServiceException;
using kelm::webservice::client::SoapItemLease;

UpdateDevice::UpdateDevice(const kelm::webservice::Descriptor& descriptor,
                           kelm::webservice::client::SoapCache& pool)
    : Device(descriptor, pool)
{
}

UpdateDevice::~UpdateDevice()
{
    clearBuffer();
    // Closed here, while onClosed() still reaches this class.
    close();
    m_connectionClosedCb = nullptr;
}

const char* UpdateDevice::typeName()
{
    return "Brakso";
}

bool UpdateDevice::setConnectionClosedCb(std::function<void()> callback)
{
    // onClosed() reads the callback without a lock, possibly on the keep-alive thread, so it is
    // not replaced while the device is open.
    if (isOpen()) {
        return false;
    }
    m_connectionClosedCb = std::move(callback);
    return true;
}

int UpdateDevice::getVersionInfo2(const std::string& id, int* major, int* minor, int* patch,
                                  int* build, std::string* link, std::string* password,
                                  std::string* changes)
{
    SoapItemLease lease(pool(), true);
    zentu__getVersionInfo2Response response;
    soap_call_zentu__getVersionInfo2(lease.soap(), lease.url(), "", token(), id, response);
    // The call's result code is dropped above, so a transport error or fault has to surface
    // through the lease; read the response only after this line.
    lease.finish();
    const int status = static_cast<int>(response.zentu__status);
    // With status 2 (BRAKSO_NOTFOUND), for example, the caller gets 2 and its variables keep their
    // old values.
    if (status != 0) {
        return status;
    }
    auto put = [](auto* target, const auto& value) {
        if (target) {
            *target = value;
        }
    };
    put(major, response.zentu__major);
    put(minor, response.zentu__minor);
    put(patch, response.zentu__patch);
    put(build, response.zentu__build);
    put(link, response.zentu__link);
    put(password, response.zentu__password);
    put(changes, response.zentu__changes);
    return status;
}

int UpdateDevice::setVersionInfo2(const std::string& id, int major, int minor, int patch, int build,
                                  const std::string& link, const std::string& password,
                                  const std::string& changes)
{
    SoapItemLease lease(pool(), true);
    zentu__setVersionInfo2Data data;
    data.zentu__major = major;
    data.zentu__minor = minor;
    data.zentu__patch = patch;
    data.zentu__build = build;
    data.zentu__link = link;
    data.zentu__password = password;
    data.zentu__changes = changes;
    zentu__setVersionInfoResponse response;
    soap_call_zentu__setVersionInfo2(lease.soap(), lease.url(), "", token(), id, &data, response);
    lease.finish();
    return static_cast<int>(response.zentu__status);
}

int UpdateDevice::setUserPassword(const std::string& userId, const std::string& ownPassword,
                                  const std::string& newPassword)
{
    // Checked before a context is leased, so neither password gets into a request on a plain HTTP
    // endpoint.
    if (!pool().isSecure()) {
        throw WebServiceException("Passwords are sent over HTTPS only.");
    }
    SoapItemLease lease(pool(), true);
    zentu__setUserPasswordData data;
    data.zentu__own_password = ownPassword;
    data.zentu__new_password = newPassword;
    zentu__setUserPasswordResponse response;
    soap_call_zentu__setUserPassword(lease.soap(), lease.url(), "", token(), userId, &data,
                                     response);
    lease.finish();
    return static_cast<int>(response.zentu__status);
}

void UpdateDevice::clearBuffer()
{
    m_length = 0;
    m_position = 0;
    m_buffer.clear();
}

void UpdateDevice::onClosed()
{
    // Calling an empty std::function would throw, and having no callback is allowed. The device
    // already counts as closed here.
    if (m_connectionClosedCb) {
        m_connectionClosedCb();
    }
}

void UpdateDevice::shutdown()
{
    // Unlike the destructor, this keeps the callback, so a later open and close reports again.
    clearBuffer();
    close();
}

std::shared_ptr<kelm::webservice::client::Device>
createUpdateDevice(const kelm::webservice::Descriptor* descriptor,
                   kelm::webservice::client::SoapCache& pool)
{
    // The descriptor must not be null. The device copies it, so the manager may rebuild its list
    // afterwards, but the pool is held by reference.
    return std::make_shared<UpdateDevice>(*descriptor, pool);
}

} // namespace kelm::update::client
