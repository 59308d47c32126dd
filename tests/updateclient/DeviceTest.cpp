/*
 * Drives a device through open, keep-alive and close against an in-process fake SOAP service, then
 * checks the requests the service logged and how often the closed callback fired. The fixture
 * starts the service first, points a device manager at its endpoint and hands out devices that
 * share that manager's SOAP cache. Tests set the token or handlers before opening, because the
 * service reads them while it answers. A maximum time-out of 0 brings keep-alives quickly, so
 * those tests wait on the service's log instead of sleeping. The last test covers starting and
 * stopping the thread base class on its own.
 */
#include "updateclient/webservice/client/Device.h"

#include "updateclient/UpdateDevice.h"
#include "updateclient/core/Thread.h"
#include "updateclient/webservice/WebServiceException.h"
#include "updateclient/webservice/client/DeviceManager.h"
#include "updateclient/webservice/client/SoapCache.h"

#include "tests/updateclient/ClosedCounter.h"
#include "tests/updateclient/FakeUpdateService.h"
#include "tests/updateclient/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace {

using kelm::test::FakeDevice;
using kelm::test::FakeUpdateService;
using kelm::test::HttpRequest;
using kelm::test::SoapAnswer;
using kelm::update::client::UpdateDevice;
using kelm::webservice::Descriptor;
using kelm::webservice::WebServiceException;
using kelm::webservice::client::DeviceManager;

using kelm::test::ClosedCounter;

class DeviceTest : public ::testing::Test {
protected:
    // The manager is built from the service's endpoint, so m_service must stay declared ahead of
    // m_manager. The endpoint is already usable here, since the service binds its port inside its
    // own constructor.
    explicit DeviceTest(bool tls = false)
        : m_service(
              tls ? std::make_unique<FakeUpdateService>(kelm::test::certificates().trustedCert(),
                                                        kelm::test::certificates().trustedKey())
                  : std::make_unique<FakeUpdateService>()),
          m_manager(m_service->endpoint(), false, "", 0, "", "")
    {
    }

    // The callback counts into m_closed, so the returned device must be gone before the fixture
    // is. A local variable in the test body meets this.
    std::unique_ptr<UpdateDevice> device(int maxTimeout = 60)
    {
        Descriptor descriptor;
        descriptor.id = 7;
        descriptor.type = "Brakso";
        descriptor.maxTimeout = maxTimeout;
        auto result = std::make_unique<UpdateDevice>(descriptor, m_manager.soapCache());
        result->setConnectionClosedCb(m_closed.callback());
        return result;
    }

    std::unique_ptr<FakeUpdateService> m_service;
    DeviceManager m_manager;
    ClosedCounter m_closed;
};

class SecureDeviceTest : public DeviceTest {
protected:
    // Passing true loads the test certificate and key, so the endpoint becomes an https one.
    SecureDeviceTest() : DeviceTest(true) {}
};

// Has the signature of a handler, so it can be registered directly or called from within another
// handler.
SoapAnswer keepAliveFault(const HttpRequest&)
{
    return FakeUpdateService::fault("SOAP-ENV:Server", "unknown token", std::nullopt);
}

TEST_F(DeviceTest, OpenSendsIdAndReadAccessAndCloseSendsTheToken)
{
    m_service->setToken(99);
    auto d = device();
    d->open();
    EXPECT_TRUE(d->isOpen());
    EXPECT_EQ(d->token(), 99);
    // No wait is needed before reading the log: the service records a request before it writes the
    // reply.
    const auto opens = m_service->requests("mosk:open");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_NE(opens[0].body.find("<mosk:open><mosk:id>7</mosk:id><mosk:accessMode>SERVICE-READ"
                                 "</mosk:accessMode></mosk:open>"),
              std::string::npos)
        << opens[0].body;

    d->close();
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(m_closed.count(), 1);
    const auto closes = m_service->requests("mosk:close");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_NE(closes[0].body.find("<mosk:close><mosk:token>99</mosk:token></mosk:close>"),
              std::string::npos);

    // A repeated close sends nothing and leaves the callback count at 1.
    d->close();
    EXPECT_EQ(m_service->count("mosk:close"), 1u);
    EXPECT_EQ(m_closed.count(), 1);
}

TEST_F(DeviceTest, OpeningAnOpenDeviceIsRefused)
{
    auto d = device();
    d->open();
    try {
        d->open();
        FAIL() << "second open accepted";
    } catch (const WebServiceException& e) {
        EXPECT_EQ(e.getMessage(), "Device already open");
    }
    EXPECT_THROW(d->openAuthenticated("alice", "pw"), WebServiceException);
    // The sum stays at 1, so neither refused call reached the service.
    EXPECT_EQ(m_service->count("mosk:open") + m_service->count("mosk:openAuthenticated"), 1u);
}

TEST_F(DeviceTest, FailedOpenLeavesTheDeviceClosed)
{
    m_service->setHandler("mosk:open", [](const HttpRequest&) {
        return FakeUpdateService::fault("SOAP-ENV:Server", "device busy", std::nullopt);
    });
    // With a time-out of 0 a started keep-alive thread would send at its first tick, which gives
    // the zero count below more weight.
    auto d = device(0);
    try {
        d->open();
        FAIL() << "open accepted";
    } catch (const WebServiceException& e) {
        // The message joins the fault code and the fault string with a colon and a space.
        EXPECT_EQ(e.getMessage(), "SOAP-ENV:Server: device busy");
    }
    EXPECT_FALSE(d->isOpen());
    // Closing after a failed open sends no request and fires no callback.
    d->close();
    EXPECT_EQ(m_service->count("mosk:close"), 0u);
    EXPECT_EQ(m_service->count("mosk:keepAlive"), 0u);
    EXPECT_EQ(m_closed.count(), 0);
}

TEST_F(DeviceTest, CredentialsAreNeverSentOverPlainHttp)
{
    auto d = device();
    EXPECT_THROW(d->openAuthenticated("alice", "secret"), WebServiceException);
    EXPECT_FALSE(d->isOpen());
    // The unfiltered log is empty, so the refusal happens before anything is sent, not even an
    // open without credentials.
    EXPECT_TRUE(m_service->requests().empty());
}

TEST_F(SecureDeviceTest, AuthenticatedOpenSendsTheCredentialsInOrder)
{
    auto d = device();
    d->openAuthenticated("alice", "");
    EXPECT_TRUE(d->isOpen());
    const auto opens = m_service->requests("mosk:openAuthenticated");
    ASSERT_EQ(opens.size(), 1u);
    const std::string& body = opens[0].body;
    const auto id = body.find("<mosk:id>7</mosk:id>");
    const auto user = body.find("<mosk:credentials><mosk:user-id>alice</mosk:user-id>");
    // The tag is left without its closing bracket, so an empty password matches whether it is
    // written as a self-closing element or as a start and end pair.
    const auto password = body.find("<mosk:user-password");
    const auto access = body.find("<mosk:accessMode>SERVICE-READ</mosk:accessMode>");
    // Presence is asserted before order because npos is the largest size_t: a missing access mode
    // would otherwise pass as coming after the password.
    ASSERT_NE(id, std::string::npos) << body;
    ASSERT_NE(user, std::string::npos) << body;
    ASSERT_NE(password, std::string::npos) << body;
    ASSERT_NE(access, std::string::npos) << body;
    EXPECT_LT(id, user);
    EXPECT_LT(user, password);
    EXPECT_LT(password, access);
}

TEST_F(DeviceTest, KeepAlivesCarryTheTokenAndEndBeforeTheClose)
{
    m_service->setToken(31);
    auto d = device(0); // a time-out of 0 sends a keep-alive on every tick
    d->open();
    // Two keep-alives show that the thread repeats, not just that it sends once.
    ASSERT_TRUE(m_service->waitFor("mosk:keepAlive", 2));
    EXPECT_NE(m_service->requests("mosk:keepAlive")[0].body.find(
                  "<mosk:keepAlive><mosk:token>31</mosk:token></mosk:keepAlive>"),
              std::string::npos);
    d->close();
    // A keep-alive sent after the close would be the last log entry instead.
    EXPECT_EQ(m_service->requests().back().operation, "mosk:close");
    EXPECT_EQ(m_service->count("mosk:close"), 1u);
    EXPECT_EQ(m_closed.count(), 1);
}

// The first fault prints a line and leaves the device open; the second prints another and closes
// it. The explicit close that follows must then add neither a request nor a callback.
TEST_F(DeviceTest, TwoFailedKeepAlivesInARowCloseTheDeviceOnce)
{
    m_service->setHandler("mosk:keepAlive", keepAliveFault);
    auto d = device(0);
    ::testing::internal::CaptureStdout();
    d->open();
    // The result is kept and asserted later, because a failing ASSERT returns from the test and
    // would leave stdout captured.
    const bool closed = m_closed.waitFor(1);
    d->close(); // waits for the keep-alive thread's end
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_EQ(printed, "failure keep-alive\nfailure keep-alive\n");
    EXPECT_FALSE(d->isOpen());
    EXPECT_EQ(m_service->count("mosk:keepAlive"), 2u);
    EXPECT_EQ(m_service->count("mosk:close"), 1u);
    EXPECT_EQ(m_closed.count(), 1);
}

TEST_F(DeviceTest, SuccessfulKeepAliveResetsTheFailureCount)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    m_service->setHandler("mosk:keepAlive", [calls](const HttpRequest& request) {
        // Calls 0, 2 and 4 fail while 1, 3 and 5 succeed, so six keep-alives hold three faults but
        // never two in a row.
        if ((*calls)++ % 2 == 0) {
            return keepAliveFault(request);
        }
        return SoapAnswer{200, "<mosk:keepAliveResponse/>", false};
    });
    auto d = device(0);
    ::testing::internal::CaptureStdout();
    d->open();
    const bool sent = m_service->waitFor("mosk:keepAlive", 6);
    // Read before the explicit close, which would make it false in any case.
    const bool stillOpen = d->isOpen();
    d->close();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(sent);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_service->count("mosk:close"), 1u);
    EXPECT_EQ(m_closed.count(), 1);
}

TEST_F(DeviceTest, DestroyingAnOpenDeviceClosesItAndFiresTheCallback)
{
    auto d = device(0);
    d->open();
    // Nothing waits between the reset and the checks, so the destructor must finish both the close
    // request and the callback before it returns.
    d.reset();
    EXPECT_EQ(m_service->count("mosk:close"), 1u);
    EXPECT_EQ(m_closed.count(), 1);
}

TEST_F(DeviceTest, ClosedCallbackIsRefusedWhileTheDeviceIsOpen)
{
    auto d = device();
    d->open();
    ClosedCounter other;
    // The refused callback must not replace the first one, which is why m_closed counts the close
    // and other stays at 0.
    EXPECT_FALSE(d->setConnectionClosedCb(other.callback()));
    d->close();
    EXPECT_EQ(m_closed.count(), 1);
    EXPECT_EQ(other.count(), 0);
    EXPECT_TRUE(d->setConnectionClosedCb(other.callback()));
}

class CountingThread : public kelm::core::Thread {
public:
    // The stop belongs in this destructor: run() uses bodies, which is destroyed as soon as the
    // destructor body ends.
    ~CountingThread() override { stop(); }
    std::atomic<int> bodies{0};

protected:
    void run() override
    {
        ++bodies;
        // The sleep returns false once the thread is told to stop, which ends the loop and the
        // body.
        while (sleepWhileRunning(std::chrono::milliseconds(50))) {
        }
    }
};

TEST(ThreadTest, StartWhileRunningKeepsOneBodyAndStopWaitsForIt)
{
    CountingThread thread;
    thread.stop(); // not started: returns at once
    thread.start();
    thread.start();
    EXPECT_TRUE(thread.running());
    thread.stop();
    EXPECT_FALSE(thread.running());
    EXPECT_EQ(thread.bodies, 1);
    // A stopped thread can be started again, and the second run raises the count to 2.
    thread.start();
    thread.stop();
    EXPECT_EQ(thread.bodies, 2);
}

} // namespace
