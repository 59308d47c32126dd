#pragma once

#include <memory>

struct soap;

namespace kelm::webservice::client {

// Owns one gSOAP context, made as a copy of a source context: the same modes, time-outs,
// proxy and TLS set-up.
class SoapItem {
public:
    explicit SoapItem(const struct soap& source);
    // A new context with the given gSOAP input and output modes.
    SoapItem(int inputMode, int outputMode);
    SoapItem(const SoapItem& other);
    SoapItem& operator=(const SoapItem&) = delete;
    ~SoapItem();

    struct soap* soap() const { return m_soap.get(); }

private:
    struct Deleter {
        void operator()(struct soap* soap) const;
    };
    std::unique_ptr<struct soap, Deleter> m_soap;
};

} // namespace kelm::webservice::client
