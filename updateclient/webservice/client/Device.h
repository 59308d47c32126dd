#pragma once

#include "updateclient/core/Thread.h"
#include "updateclient/webservice/Descriptor.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace kelm::webservice::client {

class SoapCache;

// The client's hold on one device of the service, from open to close. While open, its own
// thread sends "mosk:keepAlive" every half of the descriptor's time-out; two failures in a row
// close the device.
class Device : public kelm::core::Thread {
public:
    // The pool belongs to the device manager and must outlive the device.
    Device(const Descriptor& descriptor, SoapCache& pool);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

protected:
    // The keep-alive loop.
    void run() override;

public:
    ~Device() override;

    virtual void clearBuffer();
    // Called after a successful open.
    virtual void onOpened();
    // Called after an open device has been closed (on the thread that closed it).
    virtual void onClosed();
    virtual void shutdown();

    // Opens the device anonymously ("mosk:open"); throws WebServiceException.
    void open();
    // Opens with credentials ("mosk:openAuthenticated"); throws WebServiceException, also when
    // the endpoint is not HTTPS, so credentials never travel in clear.
    void openAuthenticated(const std::string& userId, const std::string& password);
    // Stops the keep-alive thread, then sends "mosk:close" when open and calls onClosed().
    void close() noexcept;
    // One "mosk:keepAlive"; true when it succeeded.
    bool keepAlive();

    bool isOpen() const { return m_open; }
    std::int32_t token() const { return m_token; }
    const Descriptor& descriptor() const { return m_descriptor; }

protected:
    SoapCache& pool() const { return m_pool; }

private:
    void opened(std::int32_t token);

    std::atomic<bool> m_open{false};
    std::int32_t m_token = 0;
    SoapCache& m_pool;
    Descriptor m_descriptor;
};

} // namespace kelm::webservice::client
