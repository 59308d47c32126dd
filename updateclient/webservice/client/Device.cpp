/*
 * Opens a device, keeps it alive from its own thread and closes it. Both ways of opening obtain a
 * token, which opened() stores before it starts the thread; run() then sends keep-alives with it
 * until close() stops the loop or two in a row fail. m_open is shared between the threads and
 * makes a repeated close() send nothing.
 */
#include "updateclient/webservice/client/Device.h"

#include "updateclient/webservice/WebServiceException.h"
#include "updateclient/webservice/client/SoapBindings.h"
#include "updateclient/webservice/client/SoapCache.h"
#include "updateclient/webservice/client/SoapItemLease.h"

#include <chrono>
#include <exception>
#include <iostream>

namespace kelm::webservice::client {

namespace {

// Due times are met in steps of this size: a time-out of 7 s gives 3500 ms and, after one failure,
// 1750 ms, which is reached at 2000 ms.
constexpr std::uint32_t TickMilliseconds = 500;

} // namespace

Device::Device(const Descriptor& descriptor, SoapCache& pool)
    : m_pool(pool), m_descriptor(descriptor)
{
}

Device::~Device()
{
    // A virtual call now reaches only Device::onClosed(), which does nothing, so a subclass with
    // its own handler has to close in its own destructor.
    close();
}

void Device::clearBuffer() {}

void Device::onOpened() {}

void Device::onClosed() {}

void Device::shutdown() {}

void Device::open()
{
    if (m_open) {
        throw WebServiceException("Device already open");
    }
    SoapItemLease lease(m_pool, true);
    mosk__openResponse response;
    soap_call_mosk__open(lease.soap(), lease.url(), "", m_descriptor.id, SERVICE_READ, response);
    lease.finish();
    opened(response.mosk__token);
}

void Device::openAuthenticated(const std::string& userId, const std::string& password)
{
    if (m_open) {
        throw WebServiceException("Device already open");
    }
    if (!m_pool.isSecure()) {
        throw WebServiceException("Credentials are sent over HTTPS only.");
    }
    SoapItemLease lease(m_pool, true);
    mosk__Credentials credentials;
    credentials.mosk__user_id = userId;
    credentials.mosk__user_password = password;
    mosk__openAuthenticatedResponse response;
    soap_call_mosk__openAuthenticated(lease.soap(), lease.url(), "", m_descriptor.id, &credentials,
                                      SERVICE_READ, response);
    lease.finish();
    opened(response.mosk__token);
}

void Device::opened(std::int32_t token)
{
    m_token = token;
    // Open before the keep-alive thread runs, so that its own close after two failures sees it.
    m_open = true;
    try {
        start();
    } catch (...) {
        m_open = false;
        throw;
    }
    onOpened();
}

void Device::close() noexcept
{
    // The keep-alive thread closes the device itself after two failures and cannot wait for
    // itself. Other callers wait, so no keep-alive from run() overlaps the close request.
    if (!isCurrentThread()) {
        stop();
    }
    // Tested after stop(), since the keep-alive thread may have closed the device during the wait.
    if (!m_open) {
        return;
    }
    try {
        SoapItemLease lease(m_pool, false);
        mosk__closeResponse response;
        soap_call_mosk__close(lease.soap(), lease.url(), "", m_token, response);
        lease.finish();
    } catch (const std::exception&) {
        // The device counts as closed whatever the service answered.
    }
    // Cleared before onClosed(), so a handler sees a closed device. Its exceptions are caught
    // below because leaving a noexcept function by one would end the program.
    m_open = false;
    try {
        onClosed();
    } catch (const std::exception& e) {
        std::cerr << "Device closed handler failed: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Device closed handler failed" << std::endl;
    }
}

bool Device::keepAlive()
{
    try {
        SoapItemLease lease(m_pool, false);
        mosk__keepAliveResponse response;
        const int result =
            soap_call_mosk__keepAlive(lease.soap(), lease.url(), "", m_token, response);
        lease.finish();
        return result == SOAP_OK;
    } catch (const std::exception&) {
        return false;
    }
}

void Device::run()
{
    // Half the device's time-out, compared as an unsigned 32-bit count of milliseconds.
    const std::uint32_t interval =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(m_descriptor.maxTimeout) * 1000 / 2);
    // With maxTimeout 60 the interval is 30000 ms, so the first keep-alive follows 60 ticks. If it
    // fails, the next is due after 15000 ms; success there restores 30000, failure closes the
    // device. With maxTimeout 0 one goes out on each pass.
    std::uint32_t due = interval;
    std::uint32_t elapsed = 0;
    int failures = 0;
    while (running()) {
        if (elapsed >= due) {
            elapsed = 0;
            if (keepAlive()) {
                failures = 0;
                due = interval;
            } else {
                std::cout << "failure keep-alive" << std::endl;
                if (++failures >= 2) {
                    // Needed because close() skips stop() on this thread; running() is thus false
                    // before onClosed() is called.
                    clearRunning();
                    close();
                    break;
                }
                due /= 2;
            }
        }
        if (!sleepWhileRunning(std::chrono::milliseconds(TickMilliseconds))) {
            break;
        }
        elapsed += TickMilliseconds;
    }
}

} // namespace kelm::webservice::client
