/*
 * Checks a pool that hands out copies of a prototype, and the lease that borrows a SOAP context
 * from such a pool. The Cache tests use an item that counts its own copies, so copies made, items
 * free and items in use can be compared after each step. The lease tests take the pool from a
 * DeviceManager, make generated SOAP calls through a lease and look at the pool after finish(),
 * after scope exit and after a failure. The fault tests compare the message built from code,
 * string and detail. Calls go to a closed port or to a fake service on loopback.
 */
#include "updateclient/core/memory/Cache.h"
#include "updateclient/webservice/WebServiceException.h"
#include "updateclient/webservice/client/DeviceManager.h"
#include "updateclient/webservice/client/SoapBindings.h"
#include "updateclient/webservice/client/SoapCache.h"
#include "updateclient/webservice/client/SoapItemLease.h"

#include "tests/support/ClosedPort.h"
#include "tests/updateclient/FakeUpdateService.h"
#include "tests/updateclient/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace {

using kelm::core::memory::Cache;
using kelm::test::FakeUpdateService;
using kelm::webservice::WebServiceException;
using kelm::webservice::client::DeviceManager;
using kelm::webservice::client::SoapCache;
using kelm::webservice::client::SoapItemLease;

// The copy constructor passes the counter's address on, so copies of copies raise the same number.
// Construction from a pointer does not count, which keeps the prototype itself out of the totals.
struct Counted {
    explicit Counted(int* copies) : copies(copies) {}
    Counted(const Counted& other) : copies(other.copies) { ++*copies; }
    int* copies;
};

using quorva::test::closedPort;

DeviceManager plainManager(const std::string& endpoint)
{
    return DeviceManager(endpoint, false, "", 0, "", "");
}

TEST(CacheTest, FifthLeaseCopiesThePrototypeAndAllComeBack)
{
    int copies = 0;
    Cache<Counted> cache(std::make_unique<Counted>(&copies));
    // The pool fills itself at construction with four copies; the prototype is not one of the free
    // items.
    EXPECT_EQ(copies, 4);
    EXPECT_EQ(cache.freeCount(), 4u);

    std::set<Counted*> items;
    // Four acquires empty the free items and the fifth has to copy the prototype, so copies goes
    // from 4 to 5. The set would merge a pointer handed out twice, so a size of 5 shows that all
    // items differ.
    for (int i = 0; i < 5; ++i) {
        items.insert(cache.acquire());
    }
    EXPECT_EQ(items.size(), 5u);
    EXPECT_EQ(copies, 5);
    EXPECT_EQ(cache.inUseCount(), 5u);

    for (Counted* item : items) {
        cache.release(item);
    }
    // The extra item stays in the pool after its return, so the pool has grown from 4 to 5 items.
    EXPECT_EQ(cache.freeCount(), 5u);
    EXPECT_EQ(cache.inUseCount(), 0u);
}

TEST(CacheTest, MostRecentlyReturnedItemIsHandedOutFirst)
{
    int copies = 0;
    Cache<Counted> cache(std::make_unique<Counted>(&copies));
    Counted* first = cache.acquire();
    Counted* second = cache.acquire();
    // Returned in the order second, first, so first is the latest one back and must come out
    // before second. The free items behave as a stack.
    cache.release(second);
    cache.release(first);
    EXPECT_EQ(cache.acquire(), first);
    EXPECT_EQ(cache.acquire(), second);
}

TEST(CacheTest, ReleasingAnItemTwiceThrowsAndChangesNothing)
{
    int copies = 0;
    Cache<Counted> cache(std::make_unique<Counted>(&copies));
    Counted* item = cache.acquire();
    cache.release(item);
    try {
        cache.release(item);
        FAIL() << "second release accepted";
    } catch (const kelm::core::Exception& e) {
        // The item is no longer in use, so the pool must reject it. Were it entered again, the
        // free count would be 5 and two callers could later get the same pointer.
        EXPECT_EQ(e.getMessage(), "Cache: item not found");
    }
    EXPECT_EQ(cache.freeCount(), 4u);
    EXPECT_EQ(cache.inUseCount(), 0u);
}

TEST(CacheTest, ReplacedItemIsSwappedForAFreshCopy)
{
    int copies = 0;
    Cache<Counted> cache(std::make_unique<Counted>(&copies));
    Counted* item = cache.acquire();
    cache.replace(item);
    // Four copies from construction and one for the replacement make 5. The fresh copy goes
    // straight to the free items, so they are back at 4, and the old pointer is unknown to the
    // pool from here on.
    EXPECT_EQ(copies, 5);
    EXPECT_EQ(cache.freeCount(), 4u);
    EXPECT_EQ(cache.inUseCount(), 0u);
    EXPECT_THROW(cache.replace(item), kelm::core::Exception);
}

TEST(SoapItemLeaseTest, CheckedCallToUnreachableServiceReturnsContextBeforeThrowing)
{
    DeviceManager manager = plainManager("http://127.0.0.1:" + std::to_string(closedPort()));
    SoapCache& pool = manager.soapCache();
    std::string text;
    try {
        SoapItemLease lease(pool, true);
        mosk__listResponse response;
        // The return value is not needed: the error stays in the context, and finish() turns it
        // into the exception. Until then the context still counts as in use.
        soap_call_mosk__list(lease.soap(), lease.url(), "", response);
        EXPECT_EQ(pool.inUseCount(), 1u);
        lease.finish();
        FAIL() << "no exception";
    } catch (const WebServiceException& e) {
        // Stack unwinding has already destroyed the lease when this handler runs, so the counts
        // cover finish() and the destructor together.
        EXPECT_EQ(pool.inUseCount(), 0u);
        EXPECT_EQ(pool.freeCount(), 4u);
        text = e.getMessage();
    }
    // rfind with position 0 tests for a prefix, so whatever follows the refusal text is left open.
    EXPECT_EQ(text.rfind("SOAP-ENV:Server: Connection refused", 0), 0u) << text;
}

TEST(SoapItemLeaseTest, UncheckedOrUnfinishedLeaseGivesTheContextBackSilently)
{
    DeviceManager manager = plainManager("http://127.0.0.1:" + std::to_string(closedPort()));
    SoapCache& pool = manager.soapCache();
    {
        SoapItemLease lease(pool, false);
        mosk__listResponse response;
        // With false as second argument the failure shows only in the call's own result; finish()
        // stays quiet.
        EXPECT_NE(soap_call_mosk__list(lease.soap(), lease.url(), "", response), SOAP_OK);
        EXPECT_NO_THROW(lease.finish());
    }
    {
        SoapItemLease lease(pool, true);
        mosk__listResponse response;
        soap_call_mosk__list(lease.soap(), lease.url(), "", response);
        // Left without finish(): the destructor must not throw.
    }
    EXPECT_EQ(pool.inUseCount(), 0u);
    EXPECT_EQ(pool.freeCount(), 4u);
}

TEST(SoapItemLeaseTest, ContextOfAFailedCallIsRebuiltWithTheSameSettings)
{
    // HTTPS is used because the TLS flags and the SSL context are among the settings a rebuilt
    // context must keep.
    FakeUpdateService service(kelm::test::certificates().trustedCert(),
                              kelm::test::certificates().trustedKey());
    service.setHandler("mosk:list", [](const kelm::test::HttpRequest&) {
        return FakeUpdateService::fault("SOAP-ENV:Server", "down", std::nullopt);
    });
    // The name proxy.invalid cannot resolve, so the successful call at the end also shows that a
    // proxy port of 0 keeps the proxy out of use.
    DeviceManager manager(service.endpoint(), false, "proxy.invalid", 0, "", "");
    SoapCache& pool = manager.soapCache();

    struct soap* failed = nullptr;
    {
        SoapItemLease lease(pool, true);
        // Kept only to compare addresses later; the context may be gone once finish() has thrown,
        // so it must not be dereferenced.
        failed = lease.soap();
        mosk__listResponse response;
        soap_call_mosk__list(lease.soap(), lease.url(), "", response);
        EXPECT_THROW(lease.finish(), WebServiceException);
    }
    SoapItemLease next(pool, true);
    // The pool hands out the latest returned item first, so a context that had merely been given
    // back would turn up here again.
    EXPECT_NE(next.soap(), failed);
    const struct soap& prototype = *pool.prototype().soap();
    // gSOAP reads positive time-outs as seconds and 0 as no time-out: 60 s to receive, 2 s to
    // connect, no limit for sending.
    EXPECT_EQ(next.soap()->recv_timeout, 60);
    EXPECT_EQ(next.soap()->connect_timeout, 2);
    EXPECT_EQ(next.soap()->send_timeout, 0);
    EXPECT_EQ(next.soap()->ssl_flags, prototype.ssl_flags);
    EXPECT_TRUE(next.soap()->ssl_flags & SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION);
    EXPECT_FALSE(next.soap()->ssl_flags & SOAP_SSL_SKIP_HOST_CHECK);
    // Equal pointers mean that the contexts share one SSL context instead of each loading its own.
    EXPECT_EQ(next.soap()->ctx, prototype.ctx);
    EXPECT_EQ(next.soap()->error, SOAP_OK);

    // And it still works over the verified connection.
    service.setHandler("mosk:list", nullptr);
    mosk__listResponse response;
    EXPECT_EQ(soap_call_mosk__list(next.soap(), next.url(), "", response), SOAP_OK);
    next.finish();
}

TEST(SoapItemLeaseTest, FaultTextJoinsCodeStringAndDetail)
{
    struct Row {
        const char* name;
        std::optional<std::string> code, string, detail;
        bool soap12;
        std::string expected;
    };
    const Row rows[] = {
        {"code and string", "SOAP-ENV:Server", "broken", std::nullopt, false,
         "SOAP-ENV:Server: broken"},
        {"all three", "SOAP-ENV:Server", "broken", "disk full", false,
         "SOAP-ENV:Server: broken Details: disk full"},
    };
    FakeUpdateService service;
    DeviceManager manager = plainManager(service.endpoint());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The handler holds a reference to row. That works because the call below blocks until the
        // answer is there, and the next turn installs a new handler before calling again.
        service.setHandler("mosk:list", [&row](const kelm::test::HttpRequest&) {
            return FakeUpdateService::fault(row.code, row.string, row.detail);
        });
        try {
            manager.updateDeviceList();
            FAIL() << "no exception";
        } catch (const WebServiceException& e) {
            EXPECT_EQ(e.getMessage(), row.expected);
        }
    }
}

TEST(SoapItemLeaseTest, FaultTextLeavesOutMissingParts)
{
    struct Row {
        const char* name;
        const char* code;
        const char* string;
        const char* detail;
        std::string expected;
    };
    // A code brings its own ": " even without a string, and a detail brings " Details: " in front.
    // Code and detail alone therefore give two spaces in a row, as in "SOAP-ENV:Server:  Details:
    // x".
    const Row rows[] = {
        {"detail only", nullptr, nullptr, "disk full", " Details: disk full"},
        {"string only", nullptr, "broken", nullptr, "broken"},
        {"code only", "SOAP-ENV:Server", nullptr, nullptr, "SOAP-ENV:Server: "},
        {"code and detail", "SOAP-ENV:Server", nullptr, "x", "SOAP-ENV:Server:  Details: x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        kelm::webservice::client::SoapItem item(SOAP_IO_DEFAULT, SOAP_IO_DEFAULT);
        struct soap* soap = item.soap();
        soap_set_namespaces(soap, kelm::webservice::client::serviceNamespaces());
        // No call is made here. The context is put by hand into the state of a received fault,
        // with its fields set through gSOAP's accessors, because null parts are easier to produce
        // this way.
        soap->error = SOAP_FAULT;
        *soap_faultcode(soap) = row.code;
        *soap_faultstring(soap) = row.string;
        *soap_faultdetail(soap) = row.detail;
        EXPECT_EQ(SoapItemLease::faultText(soap), row.expected);
    }
}

TEST(SoapItemLeaseTest, Soap12FaultTakesCodeValueAndReasonText)
{
    FakeUpdateService service;
    service.setHandler("mosk:list", [](const kelm::test::HttpRequest&) {
        kelm::test::SoapAnswer answer;
        answer.httpStatus = 500;
        answer.soap12 = true;
        // SOAP 1.2 has no faultcode or faultstring. The code sits in Code/Value and the text in
        // Reason/Text, and both must end up in the same "code: text" form as a 1.1 fault.
        answer.bodyContent = "<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Receiver"
                             "</SOAP-ENV:Value></SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text "
                             "xml:lang=\"en\">no database</SOAP-ENV:Text></SOAP-ENV:Reason>"
                             "</SOAP-ENV:Fault>";
        return answer;
    });
    DeviceManager manager = plainManager(service.endpoint());
    try {
        manager.updateDeviceList();
        FAIL() << "no exception";
    } catch (const WebServiceException& e) {
        EXPECT_EQ(e.getMessage(), "SOAP-ENV:Receiver: no database");
    }
}

} // namespace
