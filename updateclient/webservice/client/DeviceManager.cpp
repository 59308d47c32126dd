#include "updateclient/webservice/client/DeviceManager.h"

#include "updateclient/webservice/WebServiceException.h"
#include "updateclient/webservice/client/Device.h"
#include "updateclient/webservice/client/DeviceManagerPrivate.h"
#include "updateclient/webservice/client/SoapBindings.h"
#include "updateclient/webservice/client/SoapItemLease.h"

#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kelm::webservice::client {

namespace {

constexpr int ReceiveTimeoutSeconds = 60;
constexpr int ConnectTimeoutSeconds = 2;
constexpr const char* UserAgent = "gSOAP/2.7";
// Longest answer taken from the service, HTTP headers included. Its answers are a device list
// and a few short texts; anything near this size is refused instead of being held in memory.
constexpr ULONG64 MaxAnswerBytes = 1 << 20;

// gSOAP's own header writer, taken from the first context made.
std::atomic<int (*)(struct soap*, const char*, const char*)> g_postHeader{nullptr};

// Writes the HTTP headers as gSOAP does, with the service's expected User-Agent. Headers written
// over TLS go to the service itself (through a proxy, inside the tunnel that the CONNECT
// opened), so the proxy's credentials are left out there: they belong to the CONNECT alone.
int postHeader(struct soap* soap, const char* key, const char* value)
{
    if (key && std::strcmp(key, "User-Agent") == 0) {
        value = UserAgent;
    }
    if (key && soap->ssl && std::strcmp(key, "Proxy-Authorization") == 0) {
        return SOAP_OK;
    }
    return g_postHeader.load()(soap, key, value);
}

bool startsWithHttps(const std::string& endpoint)
{
    if (endpoint.size() <= 5) {
        return false;
    }
    std::string scheme = endpoint.substr(0, 5);
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "https";
}

Descriptor toDescriptor(const mosk__Descriptor& in)
{
    Descriptor out;
    out.id = in.mosk__id;
    out.vendor = in.mosk__vendor;
    out.type = in.mosk__type;
    out.description = in.mosk__description;
    out.versionMajor = in.mosk__versionMajor;
    out.versionMinor = in.mosk__versionMinor;
    out.maxTimeout = in.mosk__maxTimeout;
    out.status = in.mosk__status;
    return out;
}

} // namespace

DeviceManager::DeviceManager(const std::string& endpoint, bool useSystemConnectionSettings,
                             const std::string& proxyHost, std::uint16_t proxyPort,
                             const std::string& proxyUserName, const std::string& proxyPassword)
    : m_private(std::make_unique<DeviceManagerPrivate>())
{
    DeviceManagerPrivate& d = *m_private;
    d.m_endpoint = endpoint;
    d.m_proxyHost = proxyHost;
    d.m_proxyUserName = proxyUserName;
    d.m_proxyPassword = proxyPassword;

    d.m_base.emplace(SOAP_IO_KEEPALIVE, SOAP_IO_KEEPALIVE);
    struct soap* base = d.m_base->soap();
    soap_set_namespaces(base, serviceNamespaces());
    base->recv_timeout = ReceiveTimeoutSeconds;
    base->connect_timeout = ConnectTimeoutSeconds;
    base->send_timeout = 0;
    base->recv_maxlength = MaxAnswerBytes;
    base->socket_flags = MSG_NOSIGNAL; // a closed peer fails the call instead of raising SIGPIPE
    int (*expected)(struct soap*, const char*, const char*) = nullptr;
    g_postHeader.compare_exchange_strong(expected, base->fposthdr);
    base->fposthdr = postHeader;

    if (!useSystemConnectionSettings && startsWithHttps(endpoint)) {
        static std::once_flag tlsInit;
        std::call_once(tlsInit, [] { soap_ssl_init(); });
        // No CA file or directory given: the system's trusted authorities (and the usual
        // SSL_CERT_FILE / SSL_CERT_DIR overrides) are used. The host name is checked too.
        if (soap_ssl_client_context(base, SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION, nullptr, nullptr,
                                    nullptr, nullptr, nullptr) != SOAP_OK) {
            const std::string fault = SoapItemLease::faultText(base);
            soap_print_fault(base, stderr);
            throw WebServiceException(fault);
        }
    }

    if (!d.m_proxyHost.empty() && proxyPort != 0) {
        base->proxy_host = d.m_proxyHost.c_str();
        base->proxy_port = proxyPort;
        if (!d.m_proxyUserName.empty()) {
            base->proxy_userid = d.m_proxyUserName.c_str();
            if (!d.m_proxyPassword.empty()) {
                base->proxy_passwd = d.m_proxyPassword.c_str();
            }
        }
    }

    d.m_pool.emplace(*base, d.m_endpoint, useSystemConnectionSettings);
}

DeviceManager::~DeviceManager() = default;

void DeviceManager::addDeviceType(const std::string& typeName, DeviceFactory factory)
{
    m_private->m_registry[typeName] = factory;
}

bool DeviceManager::isReachable()
{
    try {
        SoapItemLease lease(*m_private->m_pool, false);
        mosk__listResponse response;
        const int result = soap_call_mosk__list(lease.soap(), lease.url(), "", response);
        lease.finish();
        return result == SOAP_OK;
    } catch (const WebServiceException&) {
        return false;
    }
}

void DeviceManager::updateDeviceList()
{
    m_private->m_devices.clear();
    SoapItemLease lease(*m_private->m_pool, true);
    mosk__listResponse response;
    soap_call_mosk__list(lease.soap(), lease.url(), "", response);
    lease.finish();
    for (const mosk__Descriptor& descriptor : response.mosk__devices) {
        m_private->m_devices.push_back(toDescriptor(descriptor));
    }
}

std::shared_ptr<Device> DeviceManager::createDevice(const std::string& typeName)
{
    updateDeviceList();
    for (const Descriptor& descriptor : m_private->m_devices) {
        if (descriptor.type != typeName) {
            continue;
        }
        auto factory = m_private->m_registry.find(descriptor.type);
        if (factory == m_private->m_registry.end() || !factory->second) {
            throw WebServiceException("type not registered");
        }
        return factory->second(&descriptor, *m_private->m_pool);
    }
    return {};
}

const std::vector<Descriptor>& DeviceManager::deviceList() const
{
    return m_private->m_devices;
}

SoapCache& DeviceManager::soapCache()
{
    return *m_private->m_pool;
}

} // namespace kelm::webservice::client
