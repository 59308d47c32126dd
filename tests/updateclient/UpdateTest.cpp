/*
 * Drives the public Update class against a fake service and judges it by its return values, its
 * closed callback and the requests the service recorded. The parameterised tests run on gSOAP's
 * own transport and on the system-settings one, each over HTTP and HTTPS. Their fixture starts the
 * service, fills in the endpoint and registers a counting callback before connecting; a test then
 * swaps the answer of single operations through handlers. The remaining tests cover an object
 * without a service, refused certificates, and the shared library through a consumer program and
 * its symbol list.
 */
#include "updateclient/Update.h"

#include "tests/updateclient/ClosedCounter.h"
#include "tests/updateclient/FakeUpdateService.h"
#include "tests/updateclient/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

namespace {

using kelm::test::FakeDevice;
using kelm::test::FakeUpdateService;
using kelm::test::HttpRequest;
using kelm::test::SoapAnswer;
using kelm::update::client::ConnectionParameters;
using kelm::update::client::Update;

struct Transport {
    const char* name;
    bool system;
    bool tls;
};

const Transport Transports[] = {
    {"GsoapHttp", false, false},
    {"GsoapHttps", false, true},
    {"SystemHttp", true, false},
    {"SystemHttps", true, true},
};

using kelm::test::ClosedCounter;

// The seven outputs of getVersionInfo2, preset so that a write shows.
struct VersionOutputs {
    // No answer in these tests contains -7 or "untouched", so a preset that is still there means
    // the output was not written.
    int major = -7, minor = -7, patch = -7, build = -7;
    std::string link = "untouched", password = "untouched", changes = "untouched";

    int query(Update& update, const std::string& id = "Quorva")
    {
        return update.getVersionInfo2(id, &major, &minor, &patch, &build, &link, &password,
                                      &changes);
    }
    bool untouched() const
    {
        return major == -7 && minor == -7 && patch == -7 && build == -7 && link == "untouched" &&
               password == "untouched" && changes == "untouched";
    }
};

// The certificates exist only after the global environment has been set up, so this must not be
// called during static initialisation.
std::unique_ptr<FakeUpdateService> makeService(bool tls)
{
    if (!tls) {
        return std::make_unique<FakeUpdateService>();
    }
    return std::make_unique<FakeUpdateService>(kelm::test::certificates().trustedCert(),
                                               kelm::test::certificates().trustedKey());
}

// Reduces the recorded requests to their operation names in order of arrival, so a whole exchange
// can be compared at once.
std::vector<std::string> operations(const FakeUpdateService& service)
{
    std::vector<std::string> result;
    for (const HttpRequest& request : service.requests()) {
        result.push_back(request.operation);
    }
    return result;
}

class UpdateTest : public ::testing::TestWithParam<Transport> {
protected:
    UpdateTest() : m_service(makeService(GetParam().tls))
    {
        m_parameters.endpoint = m_service->endpoint();
        m_parameters.useSystemConnectionSettings = GetParam().system;
        // The callback has to be registered before connect(), since registration is refused while
        // a connection record exists. EXPECT is used because the ASSERT macros return from the
        // function, which a constructor does not allow.
        EXPECT_TRUE(m_update.setConnectionClosedCb(m_closed.callback()));
    }

    std::unique_ptr<FakeUpdateService> m_service;
    ConnectionParameters m_parameters;
    ClosedCounter m_closed;
    // Declared last and so destroyed first: the service can still answer its close request, and
    // the counter is still there for the callback.
    Update m_update;
};

TEST_P(UpdateTest, ConnectListsAndOpensAndEqualParametersReuseTheOpenDevice)
{
    ASSERT_TRUE(m_update.connect(m_parameters));
    EXPECT_TRUE(m_update.isConnected());
    // One connect sends two list requests and then the open.
    EXPECT_EQ(operations(*m_service),
              (std::vector<std::string>{"mosk:list", "mosk:list", "mosk:open"}));

    ConnectionParameters same = m_parameters;
    EXPECT_TRUE(m_update.connect(same));
    // Still the 3 requests of the first connect: equal parameters, even in another object, lead to
    // no traffic and no callback.
    EXPECT_EQ(m_service->requests().size(), 3u);
    EXPECT_EQ(m_closed.count(), 0);
}

TEST_P(UpdateTest, ChangedParametersCloseAndReopenWithOneCallback)
{
    ASSERT_TRUE(m_update.connect(m_parameters));
    ConnectionParameters changed = m_parameters;
    changed.proxyUserName = "nobody"; // differs, but without a proxy host changes no route
    ASSERT_TRUE(m_update.connect(changed));
    EXPECT_EQ(m_closed.count(), 1);
    // The old device is closed before the new list requests go out, and that close is the one the
    // callback reports.
    EXPECT_EQ(operations(*m_service),
              (std::vector<std::string>{"mosk:list", "mosk:list", "mosk:open", "mosk:close",
                                        "mosk:list", "mosk:list", "mosk:open"}));
}

TEST_P(UpdateTest, GetVersionInfo2PassesEveryStatusAndWritesOutputsOnlyOnSuccess)
{
    struct Row {
        const char* status;
        int expected;
    };
    // A status may come as a name or as a number in text form; "BRAKSO-NOTFOUND" and "2" both give
    // 2.
    const Row rows[] = {
        {"BRAKSO-SUCCESS", 0},
        {"BRAKSO-DATABASEERROR", 1},
        {"BRAKSO-NOTFOUND", 2},
        {"BRAKSO-TARGETNOTFOUND", 3},
        {"BRAKSO-ALREADYEXISTS", 4},
        {"BRAKSO-ACCESSDENIED", 5},
        {"BRAKSO-DATAERROR", 6},
        {"BRAKSO-FORMATERROR", 7},
        {"2", 2},
        {"0", 0},
    };
    // Set before connect() and different from the default 4711, so the request checked below can
    // only carry the token this service gave out.
    m_service->setToken(4242);
    ASSERT_TRUE(m_update.connect(m_parameters));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        // The handler captures its own string, so it does not depend on the loop variable when the
        // service's thread runs it.
        const std::string status = row.status;
        m_service->setHandler("zentu:getVersionInfo2", [status](const HttpRequest&) {
            return FakeUpdateService::versionInfo(status, 1, 7, 3, 1234, "https://x.invalid/q",
                                                  "zip-pw", "Fixes");
        });
        // Fresh presets for each row, so values written by an earlier success cannot pass for new
        // ones.
        VersionOutputs out;
        EXPECT_EQ(out.query(m_update), row.expected);
        if (row.expected == 0) {
            EXPECT_EQ(out.major, 1);
            EXPECT_EQ(out.minor, 7);
            EXPECT_EQ(out.patch, 3);
            EXPECT_EQ(out.build, 1234);
            EXPECT_EQ(out.link, "https://x.invalid/q");
            EXPECT_EQ(out.password, "zip-pw");
            EXPECT_EQ(out.changes, "Fixes");
        } else {
            EXPECT_TRUE(out.untouched());
        }
    }
    const auto requests = m_service->requests("zentu:getVersionInfo2");
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].body.find("<zentu:getVersionInfo2><zentu:token>4242</zentu:token>"
                                    "<zentu:id>Quorva</zentu:id></zentu:getVersionInfo2>"),
              std::string::npos)
        << requests[0].body;
}

TEST_P(UpdateTest, FaultsAndTransportErrorsGiveMinusOneAndLeaveTheOutputs)
{
    ASSERT_TRUE(m_update.connect(m_parameters));
    m_service->setHandler("zentu:getVersionInfo2", [](const HttpRequest&) {
        return FakeUpdateService::fault("SOAP-ENV:Server", "database down", std::nullopt);
    });
    VersionOutputs out;
    EXPECT_EQ(out.query(m_update), -1);
    EXPECT_TRUE(out.untouched());
    // A fault fails only its own call; the next operation on the same connection succeeds.
    EXPECT_EQ(m_update.setVersionInfo2("Quorva", 1, 2, 3, 4, "l", "p", "c"), 0);

    // With the listener gone, the next calls fail in the transport rather than with a fault, yet
    // they give the same -1.
    m_service.reset(); // the service goes away
    EXPECT_EQ(out.query(m_update), -1);
    EXPECT_TRUE(out.untouched());
    EXPECT_EQ(m_update.setVersionInfo2("Quorva", 1, 2, 3, 4, "l", "p", "c"), -1);
    m_update.disconnect(); // the failed close still counts as closed
    EXPECT_EQ(m_closed.count(), 1);
    EXPECT_FALSE(m_update.isConnected());
}

// A service that answers with far more than any answer needs is refused, never held in memory.
TEST_P(UpdateTest, OversizedAnswerIsRefused)
{
    ASSERT_TRUE(m_update.connect(m_parameters));
    // 3 << 20 is 3 * 1,048,576 = 3,145,728 characters, so this one field alone must exceed the
    // accepted answer size.
    const std::string changes(3 << 20, 'x');
    m_service->setHandler("zentu:getVersionInfo2", [changes](const HttpRequest&) {
        return FakeUpdateService::versionInfo("BRAKSO-SUCCESS", 1, 7, 3, 1234, "l", "p", changes);
    });
    VersionOutputs out;
    EXPECT_EQ(out.query(m_update), -1);
    // The answer carried a success status, but nothing of it may reach the caller.
    EXPECT_TRUE(out.untouched());
    // The connection is still usable for answers of a sane size.
    m_service->setHandler("zentu:getVersionInfo2", nullptr);
    EXPECT_EQ(out.query(m_update), 0);
}

TEST_P(UpdateTest, TwoFailedKeepAlivesCloseOnceAndTheNextConnectStartsAfresh)
{
    // The third value is maxTimeout. With 0 the failing keep-alives come within the wait below;
    // the second connection gets 60, so no further one is expected before the counts are read.
    m_service->setDevices({FakeDevice{7, "Brakso", 0}});
    m_service->setHandler("mosk:keepAlive", [](const HttpRequest&) {
        return FakeUpdateService::fault("SOAP-ENV:Server", "token expired", std::nullopt);
    });
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(m_update.connect(m_parameters));
    // Only stored here and asserted after the capture has ended, since a failure report written
    // now would land in the captured text.
    const bool closed = m_closed.waitFor(1);
    EXPECT_FALSE(m_update.isConnected());
    m_service->setDevices({FakeDevice{7, "Brakso", 60}});
    ASSERT_TRUE(m_update.connect(m_parameters)); // equal parameters, but the device was closed
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(m_update.isConnected());
    EXPECT_EQ(m_closed.count(), 1);
    // Two failed keep-alives lead to one close. Two connects with two lists and one open each make
    // 4 lists and 2 opens.
    EXPECT_EQ(m_service->count("mosk:keepAlive"), 2u);
    EXPECT_EQ(m_service->count("mosk:close"), 1u);
    EXPECT_EQ(m_service->count("mosk:open"), 2u);
    EXPECT_EQ(m_service->count("mosk:list"), 4u);
}

TEST_P(UpdateTest, DisconnectClosesOnceAndFiresTheCallbackOnce)
{
    ASSERT_TRUE(m_update.connect(m_parameters));
    m_update.disconnect();
    // The second call finds nothing open, so it adds neither a close request nor a callback.
    m_update.disconnect();
    EXPECT_FALSE(m_update.isConnected());
    EXPECT_EQ(m_closed.count(), 1);
    EXPECT_EQ(m_service->count("mosk:close"), 1u);
    VersionOutputs out;
    // Without a connection the query fails locally; the count below shows that nothing was sent.
    EXPECT_EQ(out.query(m_update), -1);
    EXPECT_EQ(m_service->count("zentu:getVersionInfo2"), 0u);
}

TEST_P(UpdateTest, ServiceWithoutAnUpdateDeviceRefusesTheConnection)
{
    // The device is listed, but its type is not "Brakso", so connect() gives up after listing and
    // opens nothing.
    m_service->setDevices({FakeDevice{5, "Other"}});
    EXPECT_FALSE(m_update.connect(m_parameters));
    EXPECT_FALSE(m_update.isConnected());
    EXPECT_EQ(m_service->count("mosk:open"), 0u);
    // A record stays behind until the next disconnect.
    EXPECT_FALSE(m_update.setConnectionClosedCb(m_closed.callback()));
    m_update.disconnect();
    EXPECT_TRUE(m_update.setConnectionClosedCb(m_closed.callback()));
    // The device was never opened, so dropping the record does not count as closing a connection.
    EXPECT_EQ(m_closed.count(), 0);
}

TEST_P(UpdateTest, FirstOfTwoUpdateDevicesIsOpened)
{
    // Both types match, so the order in the service's list decides and id 11 wins.
    m_service->setDevices({FakeDevice{11, "Brakso"}, FakeDevice{12, "Brakso"}});
    ASSERT_TRUE(m_update.connect(m_parameters));
    const auto opens = m_service->requests("mosk:open");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_NE(opens[0].body.find("<mosk:id>11</mosk:id>"), std::string::npos);
}

TEST_P(UpdateTest, SetVersionInfo2SendsTheDataRecordInOrder)
{
    ASSERT_TRUE(m_update.connect(m_parameters));
    m_service->setHandler("zentu:setVersionInfo2", [](const HttpRequest&) {
        // The response element has no 2 in its name, unlike the request. Its status name must come
        // back as 4.
        return SoapAnswer{200,
                          "<zentu:setVersionInfoResponse><zentu:status>BRAKSO-ALREADYEXISTS"
                          "</zentu:status></zentu:setVersionInfoResponse>",
                          false};
    });
    EXPECT_EQ(m_update.setVersionInfo2("Quorva", 1, 8, 0, 77, "https://l", "pw", "New"), 4);
    const auto requests = m_service->requests("zentu:setVersionInfo2");
    ASSERT_EQ(requests.size(), 1u);
    // Searching for one unbroken string checks the order of the elements and also that nothing
    // stands between them.
    EXPECT_NE(requests[0].body.find(
                  "<zentu:setVersionInfo2><zentu:token>4711</zentu:token><zentu:id>Quorva"
                  "</zentu:id><zentu:data><zentu:major>1</zentu:major><zentu:minor>8"
                  "</zentu:minor><zentu:patch>0</zentu:patch><zentu:build>77</zentu:build>"
                  "<zentu:link>https://l</zentu:link><zentu:password>pw</zentu:password>"
                  "<zentu:changes>New</zentu:changes></zentu:data></zentu:setVersionInfo2>"),
              std::string::npos)
        << requests[0].body;
}

TEST_P(UpdateTest, CredentialsAndPasswordChangesTravelOnlyOverHttps)
{
    m_parameters.userName = "alice";
    // A user name with an empty password still counts as credentials: HTTP refuses it, and HTTPS
    // opens with authentication.
    m_parameters.password = "";
    const bool connected = m_update.connect(m_parameters);
    if (!GetParam().tls) {
        EXPECT_FALSE(connected);
        // Even the list request is held back, so the refusal comes before any traffic.
        EXPECT_TRUE(m_service->requests().empty());
        // Clears the record of the refused attempt before connecting again without a user.
        m_update.disconnect();
        m_parameters.userName.clear();
        ASSERT_TRUE(m_update.connect(m_parameters));
        // Drops the requests of the connect, so the emptiness check below is about setUserPassword
        // alone.
        m_service->clearRequests();
        EXPECT_EQ(m_update.setUserPassword("alice", "old", "new"), -1);
        EXPECT_TRUE(m_service->requests().empty());
        return;
    }
    ASSERT_TRUE(connected);
    const auto opens = m_service->requests("mosk:openAuthenticated");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_NE(opens[0].body.find("<mosk:user-id>alice</mosk:user-id>"), std::string::npos);
    // The authenticated open takes the place of the plain one; it does not follow it.
    EXPECT_EQ(m_service->count("mosk:open"), 0u);

    m_service->setHandler("zentu:setUserPassword", [](const HttpRequest&) {
        return SoapAnswer{200,
                          "<zentu:setUserPasswordResponse><zentu:status>5</zentu:status>"
                          "</zentu:setUserPasswordResponse>",
                          false};
    });
    // "bob" differs from the connected user "alice", so the request must take its user-id from the
    // argument and not from the login.
    EXPECT_EQ(m_update.setUserPassword("bob", "old", "new"), 5);
    const auto changes = m_service->requests("zentu:setUserPassword");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NE(changes[0].body.find("<zentu:token>4711</zentu:token><zentu:user-id>bob"
                                   "</zentu:user-id><zentu:data><zentu:own-password>old"
                                   "</zentu:own-password><zentu:new-password>new"
                                   "</zentu:new-password></zentu:data>"),
              std::string::npos)
        << changes[0].body;
}

TEST_P(UpdateTest, DestroyingAConnectedObjectClosesTheDevice)
{
    ClosedCounter closed;
    // The optional lets the test destroy the object at a chosen point, while the service and the
    // counter are still alive to record the result.
    std::optional<Update> update;
    update.emplace();
    update->setConnectionClosedCb(closed.callback());
    ASSERT_TRUE(update->connect(m_parameters));
    update.reset();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(m_service->count("mosk:close"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Transports, UpdateTest, ::testing::ValuesIn(Transports),
                         [](const ::testing::TestParamInfo<Transport>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes, so the names in the table have to keep to that.
                             return std::string(info.param.name);
                         });

TEST(UpdateWithoutServiceTest, NothingWorksBeforeAConnection)
{
    Update update;
    VersionOutputs out;
    EXPECT_FALSE(update.isConnected());
    EXPECT_EQ(out.query(update), -1);
    EXPECT_EQ(update.setVersionInfo2("Quorva", 1, 2, 3, 4, "", "", ""), -1);
    EXPECT_EQ(update.setUserPassword("a", "b", "c"), -1);
    EXPECT_TRUE(out.untouched());
    // Disconnecting an object that never connected must do no harm.
    update.disconnect();
}

TEST(UpdateWithoutServiceTest, UnreachableServiceGivesFalse)
{
    std::uint16_t port;
    {
        // Started only to learn a port number. Its destructor at the end of the block stops the
        // listener, so the connect below finds nobody there.
        FakeUpdateService gone;
        port = gone.port();
    }
    Update update;
    ConnectionParameters parameters;
    parameters.endpoint = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_FALSE(update.connect(parameters));
    EXPECT_FALSE(update.isConnected());
}

TEST(UpdateTlsTest, UntrustedOrMisnamedCertificateFailsWithNothingSent)
{
    for (const auto& row : kelm::test::refusedCertificateCases(kelm::test::certificates())) {
        SCOPED_TRACE(row.name);
        FakeUpdateService service(row.cert, row.key);
        Update update;
        ConnectionParameters parameters;
        parameters.endpoint = service.endpoint();
        parameters.useSystemConnectionSettings = row.system;
        // Credentials are set so that a client which went on despite the certificate would have
        // something to send; the service must record no request at all.
        parameters.userName = "alice";
        parameters.password = "secret";
        EXPECT_FALSE(update.connect(parameters));
        VersionOutputs out;
        EXPECT_EQ(out.query(update), -1);
        EXPECT_TRUE(service.requests().empty());
        EXPECT_GT(service.connectionsAccepted(), 0); // it did reach the server
    }
}

TEST(UpdateLibraryTest, ConsumerProgramLinksOnlyTheSharedLibrary)
{
    FakeUpdateService service;
    const std::string command =
        std::string(UPDATE_CONSUMER_PATH) + " " + service.endpoint() + " Quorva";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    // The result is stored rather than asserted at once, so the pipe is closed and the exit status
    // collected before an assertion can leave the test.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    ASSERT_TRUE(read);
    EXPECT_EQ(status, 0);
    // Version, link and changes are the defaults of the fake service's versionInfo(). closed=1
    // comes from the program's own disconnect().
    EXPECT_EQ(std::string(line), "connected=1 status=0 version=1.7.3.1234 "
                                 "link=https://example.invalid/q.zip changes=Fixes closed=1\n");
}

// Lists the defined dynamic symbols with nm and accepts only names of the update client namespace
// and gSOAP's plain hooks, so another symbol that becomes visible fails the test by name.
TEST(UpdateLibraryTest, OnlyTheUpdateClassAndTheGsoapHostHooksAreExported)
{
    const std::string command =
        std::string("nm -D --defined-only -C ") + UPDATE_LIBRARY_PATH + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int updateSymbols = 0;
    char line[2048];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind;
        // Each line holds an address, a kind letter and the demangled name. Such a name can
        // contain spaces, as in an argument list, so the rest of the line is taken whole.
        std::getline(fields >> std::ws, name);
        if (name.rfind("kelm::update::client::", 0) == 0) {
            ++updateSymbols;
            continue;
        }
        // The search for "::" turns down names that start with soap_ but mention a C++ scope, for
        // example in their argument types.
        const bool gsoapHook = name == "namespaces" || (name.rfind("soap_", 0) == 0 &&
                                                        name.find("::") == std::string::npos);
        EXPECT_TRUE(gsoapHook) << name;
    }
    pclose(pipe);
    // nm's errors are discarded, so a failed run would produce no lines and no failed check;
    // requiring at least 9 matching symbols catches that.
    EXPECT_GT(updateSymbols, 8);
}

} // namespace
