#pragma once

#include "updateclient/webservice/Descriptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelm::webservice::client {

class Device;
class DeviceManagerPrivate;
class SoapCache;

// Creates a device of one type from the service's descriptor, on the manager's pool.
using DeviceFactory = std::shared_ptr<Device> (*)(const Descriptor*, SoapCache&);

// Client of the service's device manager: sets up the SOAP contexts, keeps the registry of
// device types, lists the offered devices and creates devices.
class DeviceManager {
public:
    // An HTTPS endpoint gets a TLS client set-up that verifies the server's certificate chain and
    // host name; when that fails the construction throws WebServiceException.
    DeviceManager(const std::string& endpoint, bool useSystemConnectionSettings,
                  const std::string& proxyHost, std::uint16_t proxyPort,
                  const std::string& proxyUserName, const std::string& proxyPassword);
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;
    virtual ~DeviceManager();

    // Registers or replaces the factory of a device type.
    void addDeviceType(const std::string& typeName, DeviceFactory factory);
    // One "mosk:list"; true when it succeeded. Never throws.
    bool isReachable();
    // Refreshes the device list with "mosk:list"; throws WebServiceException (list left empty).
    void updateDeviceList();
    // The first listed device of that type, or an empty pointer; throws WebServiceException
    // ("type not registered" when the service lists a type without a factory).
    std::shared_ptr<Device> createDevice(const std::string& typeName);

    const std::vector<Descriptor>& deviceList() const;
    SoapCache& soapCache();

private:
    std::unique_ptr<DeviceManagerPrivate> m_private;
};

} // namespace kelm::webservice::client
