#pragma once

#include "updateclient/ConnectionParameters.h"
#include "updateclient/Export.h"

#include <functional>
#include <memory>
#include <string>

namespace kelm::update::client {

class UpdatePrivate;

// Client of the update web service: opens the service's update device, keeps it open with
// keep-alive calls and asks it for version information. Calls on one object must not overlap.
class KELM_UPDATE_CLIENT_EXPORT Update {
public:
    Update();
    // Closes an open device (the connection-closed callback fires on this thread).
    ~Update();

    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;

    // Stores the callback run when the connection to the service closes: inside disconnect(),
    // or on the library's keep-alive thread after two failed keep-alives. It must not call back
    // into this object. Refused (false) while a connection exists.
    bool setConnectionClosedCb(std::function<void()> callback);

    // Opens the update device with these parameters; true when it is open afterwards. Equal
    // parameters and an open device return true at once, without network traffic.
    bool connect(const ConnectionParameters& parameters);
    // Closes an open device and drops the connection; harmless without one.
    void disconnect();
    // True while the device is open.
    bool isConnected() const;

    // Version information of a product: -1 when not connected or on a transport error or SOAP
    // fault, else the service's status (0 success); the outputs are written only on 0.
    int getVersionInfo2(const std::string& id, int* major, int* minor, int* patch, int* build,
                        std::string* link, std::string* password, std::string* changes);
    // Publishes version information: -1 or the service's status.
    int setVersionInfo2(const std::string& id, int major, int minor, int patch, int build,
                        const std::string& link, const std::string& password,
                        const std::string& changes);
    // Changes a user's password (over HTTPS only): -1 or the service's status.
    int setUserPassword(const std::string& userId, const std::string& ownPassword,
                        const std::string& newPassword);

private:
    bool reconnect();

    std::unique_ptr<UpdatePrivate> m_private;
    std::function<void()> m_connectionClosedCb;
};

} // namespace kelm::update::client
