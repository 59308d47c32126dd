#pragma once

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelm::test {

// One HTTP request as the fake service received it.
struct HttpRequest {
    std::string requestLine;
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;
    std::string operation; // qualified name of the body's first element, e.g. "mosk:list"

    std::string header(const std::string& name) const;
};

// An answer of the fake service: HTTP status and SOAP body content (inside SOAP-ENV:Body).
struct SoapAnswer {
    int httpStatus = 200;
    std::string bodyContent;
    bool soap12 = false; // answer with a SOAP 1.2 envelope
};

// A device the fake service lists.
struct FakeDevice {
    int id = 7;
    std::string type = "Brakso";
    int maxTimeout = 60;
    std::string vendor = "Kelm";
    std::string description = "Update service";
    int versionMajor = 2;
    int versionMinor = 1;
    std::string status = "ready";
};

// A small update web service on a free loopback port, over HTTP or HTTPS. It records every
// request and answers the device-manager and update operations; a test can replace the answer
// of any operation.
class FakeUpdateService {
public:
    using Handler = std::function<SoapAnswer(const HttpRequest&)>;

    // Plain HTTP.
    FakeUpdateService();
    // HTTPS with the given PEM certificate chain and key.
    FakeUpdateService(const std::string& certificateFile, const std::string& keyFile);
    ~FakeUpdateService();
    FakeUpdateService(const FakeUpdateService&) = delete;
    FakeUpdateService& operator=(const FakeUpdateService&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:port" or "https://localhost:port".
    std::string endpoint() const;

    void setDevices(std::vector<FakeDevice> devices);
    void setToken(int token);
    // Replaces the answer of one operation ("mosk:keepAlive", "zentu:getVersionInfo2", ...).
    void setHandler(const std::string& operation, Handler handler);

    std::vector<HttpRequest> requests() const;
    std::vector<HttpRequest> requests(const std::string& operation) const;
    std::size_t count(const std::string& operation) const;
    void clearRequests();
    // Waits until `operation` has been received `n` times; false after the time-out.
    bool waitFor(const std::string& operation, std::size_t n,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // Connections whose TLS handshake failed.
    int failedHandshakes() const { return m_failedHandshakes; }
    // Connections accepted so far.
    int connectionsAccepted() const { return m_accepted; }

    // SOAP answer helpers.
    static SoapAnswer fault(const std::optional<std::string>& code,
                            const std::optional<std::string>& string,
                            const std::optional<std::string>& detail);
    static SoapAnswer versionInfo(const std::string& status, int major = 1, int minor = 7,
                                  int patch = 3, int build = 1234,
                                  const std::string& link = "https://example.invalid/q.zip",
                                  const std::string& password = "zip-secret",
                                  const std::string& changes = "Fixes");

private:
    void start();
    void acceptLoop();
    void serve(int fd);
    SoapAnswer answer(const HttpRequest& request);

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> m_tls{nullptr, &SSL_CTX_free};
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_failedHandshakes{0};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_received;
    std::vector<HttpRequest> m_requests;
    std::vector<FakeDevice> m_devices{FakeDevice{}};
    int m_token = 4711;
    std::map<std::string, Handler> m_handlers;
    std::vector<int> m_connections;
    std::vector<std::thread> m_connectionThreads;
};

} // namespace kelm::test
