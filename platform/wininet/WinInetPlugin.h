#pragma once

struct soap;
struct soap_plugin;

namespace kelm::wininet {

// gSOAP transport plug-in that carries HTTP and HTTPS through libcurl with the system's
// connection settings: the usual proxy environment (http_proxy, https_proxy, no_proxy) unless
// the context names a proxy itself, and the system's trusted certificate authorities (or the
// files named by SSL_CERT_FILE / SSL_CERT_DIR). Server certificates and host names are always
// verified. On Windows this transport is WinINet.
class WinInetPlugin {
public:
    // The plug-in's id in the context's plug-in list.
    static const char* const Id;

    // Registers the plug-in on `soap`; SOAP_OK or a gSOAP error code.
    static int registerOn(struct soap* soap);
    // True when `soap` holds the plug-in.
    static bool isRegisteredOn(struct soap* soap);

    // Registry function for soap_register_plugin.
    static int plugin(struct soap* soap, struct soap_plugin* p, void* arg);
};

} // namespace kelm::wininet
