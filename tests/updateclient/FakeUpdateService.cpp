/*
 * Runs a small SOAP server on the loopback interface inside the test process, over plain HTTP or
 * TLS. An accept thread gives each connection its own thread, which parses requests, gets an
 * answer, logs the request and writes the reply until the client leaves or the service stops.
 * Tests steer the answers through the devices, the token and per-operation handlers, and read the
 * log back from their own thread. One mutex guards that configuration, the log and the connection
 * lists, and it is released while a handler runs. Shutdown wakes and joins the accept thread first
 * and the connection threads after it.
 */
#include "tests/updateclient/FakeUpdateService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace kelm::test {

namespace {

constexpr const char* MoskNamespace = "urn:kelm:webservice:devicemanager";
// Equals 1,048,576 bytes and limits what readMore() lets a connection buffer, headers and body
// together.
constexpr std::size_t MaxRequestBytes = 1 << 20;

std::string lower(std::string text)
{
    for (char& c : text) {
        // The cast to unsigned char matters because std::tolower is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Reads and writes one connection, plain or TLS.
class Connection {
public:
    // Takes ownership of neither argument; serve() frees the SSL object and closes the socket. A
    // null ssl selects plain socket calls.
    Connection(int fd, SSL* ssl) : m_fd(fd), m_ssl(ssl) {}

    // Appends at most 4096 bytes per call. False means end of stream, an error, the receive
    // time-out or a buffer above the limit, and the caller gives the connection up in each case.
    bool readMore(std::string& buffer)
    {
        char chunk[4096];
        const int n = m_ssl ? SSL_read(m_ssl, chunk, sizeof chunk)
                            : static_cast<int>(::recv(m_fd, chunk, sizeof chunk, 0));
        if (n <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        return buffer.size() <= MaxRequestBytes;
    }

    bool write(const std::string& data)
    {
        std::size_t sent = 0;
        while (sent < data.size()) {
            // One call may take only part of the data, so the loop goes on from sent. MSG_NOSIGNAL
            // covers the plain socket only; TLS writes rely on the signal mask set in serve().
            const int n =
                m_ssl ? SSL_write(m_ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                      : static_cast<int>(
                            ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL));
            if (n <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
    SSL* m_ssl;
};

// Returns the name of the first element inside the SOAP body with its prefix kept, or an empty
// string if there is none. For "<SOAP-ENV:Body><mosk:close><mosk:token>" the result is
// "mosk:close".
std::string operationOf(const std::string& body)
{
    const std::size_t bodyTag = body.find(":Body");
    if (bodyTag == std::string::npos) {
        return {};
    }
    // If no '>' follows the body tag, the inner search gives npos, the outer one then finds
    // nothing and the result is empty.
    const std::size_t open = body.find('<', body.find('>', bodyTag));
    if (open == std::string::npos) {
        return {};
    }
    // Stopping at a slash as well turns "<mosk:list/>" into "mosk:list".
    const std::size_t end = body.find_first_of(" />\t\r\n", open + 1);
    return body.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
}

// The body content goes in unescaped, so handlers must supply well-formed XML. They may use the
// SOAP-ENV, mosk and zentu prefixes, which are declared here.
std::string envelope(const SoapAnswer& answer)
{
    const char* envelopeNs = answer.soap12 ? "http://www.w3.org/2003/05/soap-envelope"
                                           : "http://schemas.xmlsoap.org/soap/envelope/";
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" << envelopeNs << "\" xmlns:mosk=\""
        << MoskNamespace << "\" xmlns:zentu=\"urn:zentu\"><SOAP-ENV:Body>" << answer.bodyContent
        << "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return out.str();
}

} // namespace

// The lookup ignores case because serve() stores names in lower case. An absent header and an
// empty one both give an empty string.
std::string HttpRequest::header(const std::string& name) const
{
    const auto found = headers.find(lower(name));
    return found == headers.end() ? std::string() : found->second;
}

FakeUpdateService::FakeUpdateService()
{
    start();
}

FakeUpdateService::FakeUpdateService(const std::string& certificateFile, const std::string& keyFile)
{
    // The certificate is loaded ahead of start(), so a failure throws before a socket or a thread
    // exists.
    m_tls.reset(SSL_CTX_new(TLS_server_method()));
    if (!m_tls || SSL_CTX_use_certificate_chain_file(m_tls.get(), certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(m_tls.get(), keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("fake service: cannot load " + certificateFile);
    }
    start();
}

FakeUpdateService::~FakeUpdateService()
{
    // The flag is set before the listening socket is shut down, so the accept loop sees it when
    // accept() fails and returns instead of retrying.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    // Joining the accept thread first ensures that no connection is added after the lists below
    // are taken.
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        // Shutting a socket down wakes a thread blocked in a read, while closing it is left to
        // serve(). That thread removes and closes its descriptor under this same lock, so a listed
        // number is still open here.
        for (int fd : m_connections) {
            ::shutdown(fd, SHUT_RDWR);
        }
        // The threads are moved out and joined without the lock, since each needs the mutex to
        // finish and would otherwise deadlock with this destructor.
        threads.swap(m_connectionThreads);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ::close(m_listenFd);
}

void FakeUpdateService::start()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0) {
        throw std::runtime_error("fake service: no socket");
    }
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so several services can run side by side. The
    // chosen number is read back below for endpoint().
    address.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 16) != 0) {
        throw std::runtime_error("fake service: cannot listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread starts last, when the socket already listens and m_port is set. A client may
    // connect at once, since the system queues it until accept() runs.
    m_acceptThread = std::thread(&FakeUpdateService::acceptLoop, this);
}

std::string FakeUpdateService::endpoint() const
{
    return (m_tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(m_port);
}

void FakeUpdateService::acceptLoop()
{
    while (!m_stopping) {
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) {
            if (m_stopping) {
                return;
            }
            // A failed accept() is retried unless the service is stopping.
            continue;
        }
        // A stuck client never holds the test for long.
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::lock_guard lock(m_mutex);
        // The stop may have been set while accept() was returning. No thread takes over this
        // descriptor, so it is closed here.
        if (m_stopping) {
            ::close(fd);
            return;
        }
        ++m_accepted;
        // Listing the descriptor and starting its thread share one lock hold. Even a connection
        // that ends at once waits for the mutex before it removes its entry.
        m_connections.push_back(fd);
        m_connectionThreads.emplace_back(&FakeUpdateService::serve, this, fd);
    }
}

void FakeUpdateService::serve(int fd)
{
    // The fake's own TLS writes to a client that gave up must not end the test process; the
    // client side is left to protect itself.
    sigset_t sigPipe;
    sigemptyset(&sigPipe);
    sigaddset(&sigPipe, SIGPIPE);
    // The mask applies to this thread only, so the rest of the process keeps its own handling of
    // the signal.
    pthread_sigmask(SIG_BLOCK, &sigPipe, nullptr);

    // Stays null for plain HTTP. Freeing it does not close the socket, because SSL_set_fd leaves
    // the descriptor with the caller.
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, &SSL_free);
    bool ok = true;
    if (m_tls) {
        ssl.reset(SSL_new(m_tls.get()));
        SSL_set_fd(ssl.get(), fd);
        if (SSL_accept(ssl.get()) != 1) {
            ++m_failedHandshakes;
            // A failed handshake skips the request loop but still passes through the clean-up at
            // the end.
            ok = false;
        }
    }
    Connection connection(fd, ssl.get());
    // Lives across requests on the connection, because one read may bring the end of one request
    // together with the start of the next.
    std::string buffer;
    while (ok && !m_stopping) {
        std::size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!connection.readMore(buffer)) {
                ok = false;
                break;
            }
        }
        if (!ok) {
            break;
        }
        HttpRequest request;
        std::istringstream head(buffer.substr(0, headerEnd));
        std::getline(head, request.requestLine);
        // getline() splits at the line feed only, so the carriage return has to be removed by
        // hand.
        if (!request.requestLine.empty() && request.requestLine.back() == '\r') {
            request.requestLine.pop_back();
        }
        for (std::string line; std::getline(head, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            std::string value = line.substr(colon + 1);
            // A value made only of spaces gives npos here, which erases all of it. A repeated
            // header overwrites the earlier one in the map.
            value.erase(0, value.find_first_not_of(' '));
            request.headers[lower(line.substr(0, colon))] = value;
        }
        std::string declared = "0"; // a missing length is 0
        declared += request.header("Content-Length");
        // The leading zero is harmless as stoul reads base 10: "042" is 42. Text that is not a
        // number, such as "0abc", gives 0 instead of an exception.
        const std::size_t length = static_cast<std::size_t>(std::stoul(declared));
        // The 4 is the length of the blank-line marker, so the buffer now begins with the body.
        buffer.erase(0, headerEnd + 4);
        while (buffer.size() < length) {
            if (!connection.readMore(buffer)) {
                ok = false;
                break;
            }
        }
        if (!ok) {
            break;
        }
        request.body = buffer.substr(0, length);
        // Only the declared length is removed; bytes beyond it stay for the next round.
        buffer.erase(0, length);
        request.operation = operationOf(request.body);

        const SoapAnswer reply = answer(request);
        {
            // The request is logged after its answer is made and before the reply is written. A
            // client that has its reply can therefore count on the log entry, while a handler that
            // blocks keeps the request out of the log.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        m_received.notify_all();

        const std::string body = envelope(reply);
        std::ostringstream response;
        // Any status other than 200 gets the same "Internal Server Error" phrase.
        response << "HTTP/1.1 " << reply.httpStatus
                 << (reply.httpStatus == 200 ? " OK" : " Internal Server Error") << "\r\n"
                 << "Content-Type: " << (reply.soap12 ? "application/soap+xml" : "text/xml")
                 << "; charset=utf-8\r\nContent-Length: " << body.size()
                 << "\r\nConnection: keep-alive\r\n\r\n"
                 << body;
        if (!connection.write(response.str())) {
            break;
        }
    }
    if (ssl && ok) {
        SSL_shutdown(ssl.get());
    }
    // Removing the entry and closing the socket happen under one lock, so the destructor cannot
    // shut down a number the system has already given to another socket.
    std::lock_guard lock(m_mutex);
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), fd),
                        m_connections.end());
    ::close(fd);
}

SoapAnswer FakeUpdateService::answer(const HttpRequest& request)
{
    // Copies are taken under the lock and used after it is released, so a handler may block or
    // call back into this service without a deadlock. A setter called meanwhile affects later
    // requests only.
    Handler handler;
    std::vector<FakeDevice> devices;
    int token;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_handlers.find(request.operation);
        if (found != m_handlers.end()) {
            handler = found->second;
        }
        devices = m_devices;
        token = m_token;
    }
    // A handler replaces the built-in answer completely and also works for operations not listed
    // below.
    if (handler) {
        return handler(request);
    }

    const std::string& op = request.operation;
    SoapAnswer reply;
    if (op == "mosk:list") {
        std::ostringstream out;
        out << "<mosk:listResponse>";
        for (const FakeDevice& d : devices) {
            out << "<mosk:devices><mosk:id>" << d.id << "</mosk:id><mosk:vendor>" << d.vendor
                << "</mosk:vendor><mosk:type>" << d.type << "</mosk:type><mosk:description>"
                << d.description << "</mosk:description><mosk:versionMajor>" << d.versionMajor
                << "</mosk:versionMajor><mosk:versionMinor>" << d.versionMinor
                << "</mosk:versionMinor><mosk:maxTimeout>" << d.maxTimeout
                << "</mosk:maxTimeout><mosk:status>" << d.status << "</mosk:status></mosk:devices>";
        }
        out << "</mosk:listResponse>";
        reply.bodyContent = out.str();
    } else if (op == "mosk:open" || op == "mosk:openAuthenticated") {
        // The operation name is reused for the reply element: "mosk:open" with token 99 gives
        // "<mosk:openResponse><mosk:token>99</mosk:token></mosk:openResponse>".
        reply.bodyContent = "<" + op + "Response><mosk:token>" + std::to_string(token) +
                            "</mosk:token></" + op + "Response>";
    } else if (op == "mosk:keepAlive" || op == "mosk:close") {
        reply.bodyContent = "<" + op + "Response/>";
    } else if (op == "zentu:getVersionInfo2") {
        reply = versionInfo("BRAKSO-SUCCESS");
    } else if (op == "zentu:setVersionInfo2") {
        reply.bodyContent =
            "<zentu:setVersionInfoResponse><zentu:status>BRAKSO-SUCCESS</zentu:status>"
            "</zentu:setVersionInfoResponse>";
    } else if (op == "zentu:setUserPassword") {
        reply.bodyContent =
            "<zentu:setUserPasswordResponse><zentu:status>BRAKSO-SUCCESS</zentu:status>"
            "</zentu:setUserPasswordResponse>";
    } else {
        // A request whose operation could not be read arrives here with an empty name and gets
        // this fault too.
        reply = fault("SOAP-ENV:Client", "unknown operation " + op, std::nullopt);
    }
    return reply;
}

void FakeUpdateService::setDevices(std::vector<FakeDevice> devices)
{
    std::lock_guard lock(m_mutex);
    m_devices = std::move(devices);
}

void FakeUpdateService::setToken(int token)
{
    std::lock_guard lock(m_mutex);
    m_token = token;
}

// A second handler for the same operation replaces the first. An empty one brings the built-in
// answer back, since answer() tests it before calling.
void FakeUpdateService::setHandler(const std::string& operation, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers[operation] = std::move(handler);
}

// Returns a copy, so callers can walk the log while connection threads keep adding to it.
std::vector<HttpRequest> FakeUpdateService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<HttpRequest> FakeUpdateService::requests(const std::string& operation) const
{
    std::vector<HttpRequest> result;
    // The lock is taken and released inside requests(), so the filtering works on a snapshot and
    // this method must not hold the mutex itself.
    for (const HttpRequest& request : requests()) {
        if (request.operation == operation) {
            result.push_back(request);
        }
    }
    return result;
}

std::size_t FakeUpdateService::count(const std::string& operation) const
{
    return requests(operation).size();
}

void FakeUpdateService::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// Counts from the start of the log or the last clearRequests(), not from this call: if two matches
// are already logged, waiting for 2 returns at once. The result is false if the time-out passes
// first.
bool FakeUpdateService::waitFor(const std::string& operation, std::size_t n,
                                std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_received.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(
                   std::count_if(m_requests.begin(), m_requests.end(), [&](const HttpRequest& r) {
                       return r.operation == operation;
                   })) >= n;
    });
}

// Builds a fault with HTTP status 500. A part given as nullopt is left out, while an empty string
// still writes its element, so tests can tell the two cases apart. The text is not escaped.
SoapAnswer FakeUpdateService::fault(const std::optional<std::string>& code,
                                    const std::optional<std::string>& string,
                                    const std::optional<std::string>& detail)
{
    SoapAnswer reply;
    reply.httpStatus = 500;
    reply.bodyContent = "<SOAP-ENV:Fault>";
    if (code) {
        reply.bodyContent += "<faultcode>" + *code + "</faultcode>";
    }
    if (string) {
        reply.bodyContent += "<faultstring>" + *string + "</faultstring>";
    }
    if (detail) {
        reply.bodyContent += "<detail>" + *detail + "</detail>";
    }
    reply.bodyContent += "</SOAP-ENV:Fault>";
    return reply;
}

// Writes every element even when its value is empty. The link, password and changes go in as they
// are, so characters special to XML must already be escaped.
SoapAnswer FakeUpdateService::versionInfo(const std::string& status, int major, int minor,
                                          int patch, int build, const std::string& link,
                                          const std::string& password, const std::string& changes)
{
    SoapAnswer reply;
    std::ostringstream out;
    out << "<zentu:getVersionInfo2Response><zentu:major>" << major << "</zentu:major><zentu:minor>"
        << minor << "</zentu:minor><zentu:patch>" << patch << "</zentu:patch><zentu:build>" << build
        << "</zentu:build><zentu:link>" << link << "</zentu:link><zentu:password>" << password
        << "</zentu:password><zentu:changes>" << changes << "</zentu:changes><zentu:status>"
        << status << "</zentu:status></zentu:getVersionInfo2Response>";
    reply.bodyContent = out.str();
    return reply;
}

} // namespace kelm::test
