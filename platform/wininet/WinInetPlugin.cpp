/*
 * Replaces the network hooks of a gSOAP context so that libcurl carries its calls. onConnect only
 * prepares the curl handle, onSend collects the request, onPrepareInitRecv performs the whole
 * exchange in one blocking call, onRecv hands the stored answer to the parser and
 * onPrepareFinalRecv ends the call. They share one PluginData per context, whose active flag
 * decides whether sending and receiving use its buffers or the hooks saved at registration.
 * Connection errors therefore appear when the answer is awaited, not on connect.
 */
#include "platform/wininet/WinInetPlugin.h"

#include <curl/curl.h>
#include <stdsoap2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace kelm::wininet {

const char* const WinInetPlugin::Id = "wininet-2.0";

namespace {

constexpr const char* UserAgent = "gSOAP/2.7";

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Per-context state: the request collected from the engine, the answer served back to it.
struct PluginData {
    // Kept between calls so that libcurl can reuse an open connection. Options set on it also stay
    // until they are set again.
    std::unique_ptr<CURL, CurlDeleter> curl;
    // libcurl stores only a pointer to this list, so it must live until the transfer is over.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    std::string url;
    std::string request;
    std::string response;
    std::size_t readPos = 0;
    // The context's limit on an answer (0: none); a longer one ends the transfer.
    std::uint64_t maxLength = 0;
    bool tooLong = false;
    // True from a successful onConnect until the transfer fails, the HTTP status is refused or
    // onPrepareFinalRecv runs.
    bool active = false;
    char error[CURL_ERROR_SIZE] = {};

    // The hooks the context had at registration. They may be null, so each call through them tests
    // for that first.
    int (*fconnect)(struct soap*, const char*, const char*, int) = nullptr;
    int (*fsend)(struct soap*, const char*, size_t) = nullptr;
    size_t (*frecv)(struct soap*, char*, size_t) = nullptr;
    int (*fprepareinitrecv)(struct soap*) = nullptr;
    int (*fpreparefinalrecv)(struct soap*) = nullptr;
};

PluginData* dataOf(struct soap* soap)
{
    return static_cast<PluginData*>(soap_lookup_plugin(soap, WinInetPlugin::Id));
}

bool appendHeader(PluginData& data, const std::string& header)
{
    curl_slist* list = curl_slist_append(data.headers.get(), header.c_str());
    if (!list) {
        return false;
    }
    // curl_slist_append returns the head of the list, which is the old pointer unless the list was
    // empty. Without the release, reset would free the very list it is about to hold.
    data.headers.release();
    data.headers.reset(list);
    return true;
}

size_t writeCallback(char* buffer, size_t size, size_t count, void* user)
{
    auto* data = static_cast<PluginData*>(user);
    const std::size_t length = size * count;
    // Tested before appending, so the stored answer stays within the limit: with a limit of 100
    // and 90 bytes stored, a piece of 10 is taken and one of 11 refused. Taking fewer bytes than
    // offered makes libcurl stop with a write error; tooLong lets transportError name the real
    // cause.
    if (data->maxLength != 0 && data->response.size() + length > data->maxLength) {
        data->tooLong = true;
        return 0; // ends the transfer with an error
    }
    data->response.append(buffer, length);
    return length;
}

// Prefers the most specific text: our own limit, then libcurl's detailed message, then the general
// text for the code. It is copied into the context's memory because the error buffer is reused by
// the next call.
int transportError(struct soap* soap, const PluginData& data, CURLcode code)
{
    const char* text = data.tooLong    ? "Answer too long"
                       : data.error[0] ? data.error
                                       : curl_easy_strerror(code);
    return soap_set_sender_error(soap, soap_strdup(soap, text), nullptr, SOAP_TCP_ERROR);
}

int onConnect(struct soap* soap, const char* endpoint, const char*, int)
{
    PluginData* data = dataOf(soap);
    if (!data) {
        return soap->error = SOAP_PLUGIN_ERROR;
    }
    if (!data->curl) {
        data->curl.reset(curl_easy_init());
        if (!data->curl) {
            return soap->error = SOAP_EOM;
        }
    }
    CURL* curl = data->curl.get();
    // A failed call leaves its answer and flags behind, so everything is emptied before the next
    // one.
    data->headers.reset();
    data->request.clear();
    data->response.clear();
    data->readPos = 0;
    data->error[0] = '\0';
    data->maxLength = soap->recv_maxlength;
    data->tooLong = false;
    data->url = endpoint ? endpoint : "";

    if (const char* type = soap_http_content_type(soap, SOAP_OK)) {
        if (!appendHeader(*data, std::string("Content-Type: ") + type)) {
            return soap->error = SOAP_EOM;
        }
    }
    if (soap->action && !appendHeader(*data, std::string("SOAPAction: \"") + soap->action + "\"")) {
        return soap->error = SOAP_EOM;
    }
    const bool keepAlive = (soap->omode & SOAP_IO_KEEPALIVE) != 0;
    // The empty Expect header keeps libcurl from sending "Expect: 100-continue" and waiting for
    // the server's go-ahead before a larger body.
    if (!appendHeader(*data, keepAlive ? "Connection: keep-alive" : "Connection: close") ||
        !appendHeader(*data, "Expect:")) {
        return soap->error = SOAP_EOM;
    }

    curl_easy_setopt(curl, CURLOPT_URL, data->url.c_str());
    // libcurl also knows other schemes, such as file and ftp; an endpoint using one of them fails.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: a 302 reaches the status test in onPrepareInitRecv and ends the
    // call there.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, data->headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, data);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, data->error);
    // Keeps libcurl from using signals for time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, keepAlive ? 0L : 1L);

    // The certificate and host-name checks are never waived.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, file);
    }
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir && *dir) {
        curl_easy_setopt(curl, CURLOPT_CAPATH, dir);
    }

    // gSOAP time-outs: positive values are seconds, negative ones microseconds.
    auto millis = [](int value) -> long {
        // 30 becomes 30000 ms and -500000 becomes 500 ms. 0 stays 0, which selects libcurl's
        // default connect time-out.
        return value > 0 ? static_cast<long>(value) * 1000L : -static_cast<long>(value) / 1000L;
    };
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, millis(soap->connect_timeout));
    if (soap->recv_timeout != 0) {
        // A receive time-out bounds the silence between bytes, not the whole exchange.
        const long seconds = std::max(1L, millis(soap->recv_timeout) / 1000L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    }

    if (soap->proxy_host && *soap->proxy_host) {
        curl_easy_setopt(curl, CURLOPT_PROXY, soap->proxy_host);
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(soap->proxy_port));
        if (soap->proxy_userid && *soap->proxy_userid && soap->proxy_passwd &&
            *soap->proxy_passwd) {
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, soap->proxy_userid);
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, soap->proxy_passwd);
        } else {
            // The handle remembers earlier options, so credentials for a previous proxy are
            // removed rather than offered to this one.
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, nullptr);
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, nullptr);
        }
    } else {
        // No proxy of its own: libcurl reads the proxy environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, nullptr);
    }

    // The engine writes the bare envelope into our buffer; libcurl frames the HTTP request.
    soap->omode &= ~(SOAP_IO | SOAP_ENC_ZLIB);
    soap->omode |= SOAP_IO_BUFFER | SOAP_ENC_PLAIN;
    // From here the send and receive hooks work on the buffers, although no connection has been
    // made yet.
    data->active = true;
    return SOAP_OK;
}

int onSend(struct soap* soap, const char* buffer, size_t length)
{
    PluginData* data = dataOf(soap);
    if (!data) {
        return soap->error = SOAP_PLUGIN_ERROR;
    }
    if (!data->active) {
        return data->fsend ? data->fsend(soap, buffer, length) : SOAP_OK;
    }
    // The envelope may come in several pieces. They are joined because libcurl is given the whole
    // body and its length at once.
    data->request.append(buffer, length);
    return SOAP_OK;
}

int onPrepareInitRecv(struct soap* soap)
{
    PluginData* data = dataOf(soap);
    if (!data) {
        return soap->error = SOAP_PLUGIN_ERROR;
    }
    if (!data->active || !data->curl) {
        return data->fprepareinitrecv ? data->fprepareinitrecv(soap) : SOAP_OK;
    }

    CURL* curl = data->curl.get();
    // libcurl does not copy the body, so request must stay unchanged until the transfer returns.
    // The explicit size keeps it from measuring with strlen, which would stop at a zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data->request.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(data->request.size()));
    const CURLcode code = curl_easy_perform(curl);
    // Detached before the list is freed, since the handle lives on and would otherwise keep a
    // dangling pointer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    data->headers.reset();
    data->request.clear();
    if (code != CURLE_OK) {
        data->active = false;
        return transportError(soap, *data, code);
    }

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType) {
        // The string belongs to the curl handle and does not outlast its next use, so the context
        // gets a copy.
        soap->http_content = soap_strdup(soap, contentType);
    }
    soap->status = static_cast<int>(status);
    data->readPos = 0;
    // SOAP faults arrive with 400 or 500 and a body the parser has to see. Other codes outside 200
    // to 299, such as 404 or 503, become a receiver error and the body is not parsed.
    if ((status >= 200 && status <= 299) || status == 400 || status == 500) {
        return data->fprepareinitrecv ? data->fprepareinitrecv(soap) : SOAP_OK;
    }
    data->active = false;
    return soap_set_receiver_error(soap, "HTTP Error", nullptr, static_cast<int>(status));
}

size_t onRecv(struct soap* soap, char* buffer, size_t size)
{
    PluginData* data = dataOf(soap);
    if (!data) {
        soap->error = SOAP_PLUGIN_ERROR;
        return 0;
    }
    if (!data->active) {
        return data->frecv ? data->frecv(soap, buffer, size) : 0;
    }
    // An answer of 5000 bytes read into 2048-byte buffers gives 2048, 2048, 904 and then 0, the
    // end of the data. readPos never passes the size, so the subtraction cannot wrap.
    const std::size_t length = std::min(size, data->response.size() - data->readPos);
    std::memcpy(buffer, data->response.data() + data->readPos, length);
    data->readPos += length;
    return length;
}

int onPrepareFinalRecv(struct soap* soap)
{
    PluginData* data = dataOf(soap);
    if (!data) {
        return soap->error = SOAP_PLUGIN_ERROR;
    }
    // Later traffic goes to the saved hooks until the next onConnect. The answer is dropped, but
    // the curl handle stays.
    data->active = false;
    data->response.clear();
    data->readPos = 0;
    return data->fpreparefinalrecv ? data->fpreparefinalrecv(soap) : SOAP_OK;
}

void onDelete(struct soap* soap, struct soap_plugin* p)
{
    // Takes ownership back, so the data and its curl handle are freed on return. The old hooks are
    // put back because ours cannot work without that data.
    std::unique_ptr<PluginData> data(static_cast<PluginData*>(p->data));
    p->data = nullptr;
    if (!data) {
        return;
    }
    soap->fconnect = data->fconnect;
    soap->fsend = data->fsend;
    soap->frecv = data->frecv;
    soap->fprepareinitrecv = data->fprepareinitrecv;
    soap->fpreparefinalrecv = data->fpreparefinalrecv;
}

// A copied context gets its own libcurl handle and buffers; only the saved hooks are shared.
int onCopy(struct soap*, struct soap_plugin* dst, struct soap_plugin* src)
{
    const auto* from = static_cast<const PluginData*>(src->data);
    // The copy starts inactive and without a handle; its first onConnect makes one. A curl handle
    // must not be used by two threads at the same time.
    auto data = std::make_unique<PluginData>();
    data->fconnect = from->fconnect;
    data->fsend = from->fsend;
    data->frecv = from->frecv;
    data->fprepareinitrecv = from->fprepareinitrecv;
    data->fpreparefinalrecv = from->fpreparefinalrecv;
    dst->data = data.release();
    return SOAP_OK;
}

} // namespace

int WinInetPlugin::plugin(struct soap* soap, struct soap_plugin* p, void*)
{
    // The global set-up of libcurl is process-wide, so contexts registered from several threads
    // share a single run of it.
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    auto data = std::make_unique<PluginData>();
    // Saved before the hooks are replaced below. In the other order the saved pointers would be
    // our own functions, and the fallbacks would call themselves without end.
    data->fconnect = soap->fconnect;
    data->fsend = soap->fsend;
    data->frecv = soap->frecv;
    data->fprepareinitrecv = soap->fprepareinitrecv;
    data->fpreparefinalrecv = soap->fpreparefinalrecv;
    p->id = Id;
    p->fcopy = onCopy;
    p->fdelete = onDelete;
    p->data = data.release();

    soap->fconnect = onConnect;
    soap->fsend = onSend;
    soap->frecv = onRecv;
    soap->fprepareinitrecv = onPrepareInitRecv;
    soap->fpreparefinalrecv = onPrepareFinalRecv;
    return SOAP_OK;
}

int WinInetPlugin::registerOn(struct soap* soap)
{
    return soap_register_plugin_arg(soap, &WinInetPlugin::plugin, nullptr);
}

bool WinInetPlugin::isRegisteredOn(struct soap* soap)
{
    return soap_lookup_plugin(soap, Id) != nullptr;
}

} // namespace kelm::wininet
