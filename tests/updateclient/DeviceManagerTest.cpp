#include "updateclient/webservice/client/DeviceManager.h"

#include "updateclient/UpdateDevice.h"
#include "updateclient/webservice/WebServiceException.h"
#include "updateclient/webservice/client/Device.h"
#include "updateclient/webservice/client/SoapCache.h"

#include "tests/updateclient/FakeUpdateService.h"
#include "tests/updateclient/TestEnvironment.h"
#include "tests/updateclient/TunnelProxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using kelm::test::FakeDevice;
using kelm::test::FakeUpdateService;
using kelm::test::HttpRequest;
using kelm::update::client::createUpdateDevice;
using kelm::webservice::WebServiceException;
using kelm::webservice::client::Device;
using kelm::webservice::client::DeviceManager;

struct Transport {
    const char* name;
    bool system; // through the system's connection settings (libcurl) or gSOAP's own
    bool tls;
};

std::string transportName(const ::testing::TestParamInfo<Transport>& info)
{
    return info.param.name;
}

const Transport Transports[] = {
    {"GsoapHttp", false, false},
    {"GsoapHttps", false, true},
    {"SystemHttp", true, false},
    {"SystemHttps", true, true},
};

std::unique_ptr<FakeUpdateService> makeService(bool tls)
{
    if (!tls) {
        return std::make_unique<FakeUpdateService>();
    }
    return std::make_unique<FakeUpdateService>(kelm::test::certificates().trustedCert(),
                                               kelm::test::certificates().trustedKey());
}

class DeviceManagerTest : public ::testing::TestWithParam<Transport> {
protected:
    DeviceManagerTest() : m_service(makeService(GetParam().tls)) {}

    std::unique_ptr<DeviceManager> manager(const std::string& endpoint) const
    {
        auto result = std::make_unique<DeviceManager>(endpoint, GetParam().system, "", 0, "", "");
        result->addDeviceType("Brakso", &createUpdateDevice);
        return result;
    }
    std::unique_ptr<DeviceManager> manager() const { return manager(m_service->endpoint()); }

    std::unique_ptr<FakeUpdateService> m_service;
};

TEST_P(DeviceManagerTest, ListRequestIsAnEmptyDocumentLiteralElementWithTheExpectedHeaders)
{
    ASSERT_TRUE(manager()->isReachable());
    const auto requests = m_service->requests("mosk:list");
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& request = requests.front();
    EXPECT_EQ(request.requestLine.rfind("POST ", 0), 0u);
    EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.header("SOAPAction"), "\"\"");
    EXPECT_EQ(request.header("User-Agent"), "gSOAP/2.7");
    EXPECT_EQ(request.header("Connection"), "keep-alive");
    // libcurl announces "Accept: */*", gSOAP's own transport sends no Accept header.
    EXPECT_EQ(request.header("Accept") == "*/*", GetParam().system);
    EXPECT_NE(request.body.find("xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""),
              std::string::npos);
    EXPECT_NE(request.body.find("xmlns:mosk=\"urn:kelm:webservice:devicemanager\""),
              std::string::npos);
    EXPECT_NE(request.body.find("<SOAP-ENV:Body><mosk:list></mosk:list></SOAP-ENV:Body>"),
              std::string::npos)
        << request.body;
    EXPECT_EQ(request.body.find("encodingStyle"), std::string::npos);
    EXPECT_EQ(request.body.find("xsi:type"), std::string::npos);
}

TEST_P(DeviceManagerTest, DeviceListKeepsTheServiceOrderAndEveryField)
{
    FakeDevice first{3, "Other", 10, "Acme", "first one", 4, 5, "busy"};
    FakeDevice second{9, "Brakso", 60, "Kelm", "second one", 2, 1, "ready"};
    m_service->setDevices({first, second});
    auto dm = manager();
    dm->updateDeviceList();
    const auto& list = dm->deviceList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 3);
    EXPECT_EQ(list[0].vendor, "Acme");
    EXPECT_EQ(list[0].type, "Other");
    EXPECT_EQ(list[0].description, "first one");
    EXPECT_EQ(list[0].versionMajor, 4);
    EXPECT_EQ(list[0].versionMinor, 5);
    EXPECT_EQ(list[0].maxTimeout, 10);
    EXPECT_EQ(list[0].status, "busy");
    EXPECT_EQ(list[1].id, 9);
    EXPECT_EQ(list[1].type, "Brakso");
}

TEST_P(DeviceManagerTest, ConsecutiveCallsReuseOneKeptAliveConnection)
{
    auto dm = manager();
    ASSERT_TRUE(dm->isReachable());
    ASSERT_TRUE(dm->isReachable());
    ASSERT_TRUE(dm->isReachable());
    EXPECT_EQ(m_service->count("mosk:list"), 3u);
    EXPECT_EQ(m_service->connectionsAccepted(), 1);
}

INSTANTIATE_TEST_SUITE_P(Transports, DeviceManagerTest, ::testing::ValuesIn(Transports),
                         transportName);

TEST(DeviceManagerTransportTest, EachManagerKeepsItsOwnTransport)
{
    // Built in both orders: the manager built last must not decide for the other.
    for (const bool systemFirst : {true, false}) {
        SCOPED_TRACE(systemFirst ? "system manager built first" : "gSOAP manager built first");
        FakeUpdateService service;
        auto first =
            std::make_unique<DeviceManager>(service.endpoint(), systemFirst, "", 0, "", "");
        auto second =
            std::make_unique<DeviceManager>(service.endpoint(), !systemFirst, "", 0, "", "");
        DeviceManager& system = systemFirst ? *first : *second;
        DeviceManager& gsoap = systemFirst ? *second : *first;
        ASSERT_TRUE(system.isReachable());
        ASSERT_TRUE(gsoap.isReachable());
        const auto requests = service.requests("mosk:list");
        ASSERT_EQ(requests.size(), 2u);
        // libcurl announces "Accept: */*", gSOAP's own transport sends no Accept header.
        EXPECT_EQ(requests[0].header("Accept"), "*/*");
        EXPECT_EQ(requests[1].header("Accept"), "");
    }
}

TEST(DeviceManagerListTest, ListWithoutDevicesIsAnEmptyList)
{
    FakeUpdateService service;
    service.setDevices({});
    DeviceManager dm(service.endpoint(), false, "", 0, "", "");
    dm.addDeviceType("Brakso", &createUpdateDevice);
    dm.updateDeviceList();
    EXPECT_TRUE(dm.deviceList().empty());
    EXPECT_EQ(dm.createDevice("Brakso"), nullptr);
}

TEST(DeviceManagerListTest, FailedListEmptiesTheListAndThrows)
{
    FakeUpdateService service;
    DeviceManager dm(service.endpoint(), false, "", 0, "", "");
    dm.updateDeviceList();
    ASSERT_EQ(dm.deviceList().size(), 1u);
    service.setHandler("mosk:list", [](const HttpRequest&) {
        return FakeUpdateService::fault("SOAP-ENV:Server", "no list", std::nullopt);
    });
    EXPECT_FALSE(dm.isReachable());
    EXPECT_THROW(dm.updateDeviceList(), WebServiceException);
    EXPECT_TRUE(dm.deviceList().empty());
}

TEST(DeviceManagerListTest, CreateDeviceTakesTheFirstDescriptorOfTheTypeOnly)
{
    FakeUpdateService service;
    service.setDevices({FakeDevice{1, "Braksox"}, FakeDevice{2, "brakso"}, FakeDevice{3, "Brakso"},
                        FakeDevice{4, "Brakso"}});
    DeviceManager dm(service.endpoint(), false, "", 0, "", "");
    dm.addDeviceType("Brakso", &createUpdateDevice);
    const std::shared_ptr<Device> device = dm.createDevice("Brakso");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->descriptor().id, 3);
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(service.count("mosk:open"), 0u);
}

TEST(DeviceManagerListTest, ListedTypeWithoutFactoryIsNotRegistered)
{
    FakeUpdateService service;
    DeviceManager dm(service.endpoint(), false, "", 0, "", "");
    try {
        dm.createDevice("Brakso");
        FAIL() << "no exception";
    } catch (const WebServiceException& e) {
        EXPECT_EQ(e.getMessage(), "type not registered");
    }
}

TEST(DeviceManagerTlsTest, UpperCaseHttpsSchemeStillGetsTheVerifiedTlsSetUp)
{
    FakeUpdateService service(kelm::test::certificates().trustedCert(),
                              kelm::test::certificates().trustedKey());
    DeviceManager dm("HTTPS://localhost:" + std::to_string(service.port()), false, "", 0, "", "");
    EXPECT_TRUE(dm.isReachable());
    EXPECT_EQ(service.count("mosk:list"), 1u);
}

// A server that cannot prove its identity gets no request at all, on either transport.
TEST(DeviceManagerTlsTest, UntrustedOrMisnamedServerCertificateIsRefused)
{
    for (const auto& row : kelm::test::refusedCertificateCases(kelm::test::certificates())) {
        SCOPED_TRACE(row.name);
        FakeUpdateService service(row.cert, row.key);
        DeviceManager dm(service.endpoint(), row.system, "", 0, "", "");
        dm.addDeviceType("Brakso", &createUpdateDevice);
        EXPECT_FALSE(dm.isReachable());
        EXPECT_THROW(dm.createDevice("Brakso"), WebServiceException);
        EXPECT_TRUE(service.requests().empty());
    }
}

// The fake service stands in for the proxy: it sees the absolute URL of the real endpoint.
TEST(DeviceManagerProxyTest, ProxyAuthorisationOnlyWithUserAndPassword)
{
    struct Row {
        const char* name;
        bool system;
        std::string user, password;
        std::string expectedAuthorization;
    };
    const Row rows[] = {
        {"user and password, gSOAP", false, "proxyuser", "proxypass",
         "Basic cHJveHl1c2VyOnByb3h5cGFzcw=="},
        {"user and password, system", true, "proxyuser", "proxypass",
         "Basic cHJveHl1c2VyOnByb3h5cGFzcw=="},
        {"user without password, gSOAP", false, "proxyuser", "", ""},
        {"user without password, system", true, "proxyuser", "", ""},
        {"password without user, gSOAP", false, "", "proxypass", ""},
        {"password without user, system", true, "", "proxypass", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeUpdateService proxy;
        DeviceManager dm("http://update.example.invalid:8080/service", row.system, "127.0.0.1",
                         proxy.port(), row.user, row.password);
        EXPECT_TRUE(dm.isReachable());
        const auto requests = proxy.requests("mosk:list");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].requestLine,
                  "POST http://update.example.invalid:8080/service HTTP/1.1");
        EXPECT_EQ(requests[0].header("Proxy-Authorization"), row.expectedAuthorization);
    }
}

// Through a proxy, an HTTPS call is tunnelled: the proxy's credentials belong to the CONNECT
// request alone and must never reach the service inside the tunnel.
TEST(DeviceManagerProxyTest, HttpsThroughAProxyKeepsTheProxyCredentialsFromTheService)
{
    for (const bool system : {false, true}) {
        SCOPED_TRACE(system ? "system" : "gSOAP");
        FakeUpdateService service(kelm::test::certificates().trustedCert(),
                                  kelm::test::certificates().trustedKey());
        kelm::test::TunnelProxy proxy;
        DeviceManager dm(service.endpoint(), system, "127.0.0.1", proxy.port(), "proxyuser",
                         "proxypass");
        EXPECT_TRUE(dm.isReachable());
        // A context whose tunnel has gone opens a new one, again with the credentials.
        proxy.dropTunnels();
        EXPECT_TRUE(dm.isReachable());
        const auto connects = proxy.connectRequests();
        ASSERT_EQ(connects.size(), 2u);
        for (const std::string& connect : connects) {
            EXPECT_EQ(connect.rfind("CONNECT localhost:" + std::to_string(service.port()) + " ", 0),
                      0u)
                << connect;
            EXPECT_NE(connect.find("Proxy-Authorization: Basic cHJveHl1c2VyOnByb3h5cGFzcw=="),
                      std::string::npos)
                << connect;
        }
        const auto requests = service.requests("mosk:list");
        ASSERT_EQ(requests.size(), 2u);
        for (const HttpRequest& request : requests) {
            EXPECT_EQ(request.header("Proxy-Authorization"), "");
        }
    }
}

TEST(DeviceManagerProxyTest, SystemConnectionSettingsFollowTheProxyEnvironment)
{
    FakeUpdateService proxy;
    const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
    setenv("http_proxy", proxyUrl.c_str(), 1);
    DeviceManager system("http://update.example.invalid:8080/service", true, "", 0, "", "");
    const bool reached = system.isReachable();
    unsetenv("http_proxy");
    EXPECT_TRUE(reached);
    const auto requests = proxy.requests("mosk:list");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST http://update.example.invalid:8080/service HTTP/1.1");
}

TEST(DeviceManagerProxyTest, ProxyWithoutPortIsNotUsed)
{
    FakeUpdateService service;
    DeviceManager dm(service.endpoint(), false, "proxy.example.invalid", 0, "u", "p");
    EXPECT_TRUE(dm.isReachable());
    const auto requests = service.requests("mosk:list");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "POST / HTTP/1.1");
    EXPECT_EQ(requests[0].header("Proxy-Authorization"), "");
}

} // namespace
