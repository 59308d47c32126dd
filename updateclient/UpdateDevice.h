#pragma once

#include "platform/kelm_core/memory/ByteArray.h"
#include "updateclient/webservice/Descriptor.h"
#include "updateclient/webservice/client/Device.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kelm::webservice::client {
class SoapCache;
}

namespace kelm::update::client {

// The update service's device: version information and user passwords, and a callback run
// when the open device is closed.
class UpdateDevice : public kelm::webservice::client::Device {
public:
    UpdateDevice(const kelm::webservice::Descriptor& descriptor,
                 kelm::webservice::client::SoapCache& pool);
    ~UpdateDevice() override;

    // The device type of the update service, "Brakso".
    static const char* typeName();

    // Refused (false) while the device is open.
    bool setConnectionClosedCb(std::function<void()> callback);

    // "zentu:getVersionInfo2": the service's status; the outputs (null ones skipped) are written
    // only on status 0. Throws WebServiceException on a transport error or SOAP fault.
    int getVersionInfo2(const std::string& id, int* major, int* minor, int* patch, int* build,
                        std::string* link, std::string* password, std::string* changes);
    // "zentu:setVersionInfo2": the service's status; throws WebServiceException.
    int setVersionInfo2(const std::string& id, int major, int minor, int patch, int build,
                        const std::string& link, const std::string& password,
                        const std::string& changes);
    // "zentu:setUserPassword": the service's status; throws WebServiceException, also when the
    // endpoint is not HTTPS, so passwords never travel in clear.
    int setUserPassword(const std::string& userId, const std::string& ownPassword,
                        const std::string& newPassword);

    void clearBuffer() override;
    void onClosed() override;
    void shutdown() override;

private:
    std::function<void()> m_connectionClosedCb;
    kelm::core::memory::ByteArray m_buffer;
    std::size_t m_length = 0;
    std::size_t m_position = 0;
};

// Factory of the "Brakso" device type.
std::shared_ptr<kelm::webservice::client::Device>
createUpdateDevice(const kelm::webservice::Descriptor* descriptor,
                   kelm::webservice::client::SoapCache& pool);

} // namespace kelm::update::client
