/*
 * Creates, copies and frees gSOAP contexts, turning a failed allocation into std::bad_alloc.
 */
#include "updateclient/webservice/client/SoapItem.h"

#include "updateclient/webservice/client/SoapBindings.h"

#include <new>

namespace kelm::webservice::client {

void SoapItem::Deleter::operator()(struct soap* soap) const
{
    // The order matters: the C++ objects are destroyed first, then the remaining data of the
    // context, and only then the context itself.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap); // closes the connection and ends the context
}

SoapItem::SoapItem(const struct soap& source) : m_soap(soap_copy(&source))
{
    if (!m_soap) {
        throw std::bad_alloc();
    }
}

SoapItem::SoapItem(int inputMode, int outputMode) : m_soap(soap_new2(inputMode, outputMode))
{
    if (!m_soap) {
        throw std::bad_alloc();
    }
}

SoapItem::SoapItem(const SoapItem& other) : SoapItem(*other.soap()) {}

SoapItem::~SoapItem() = default;

} // namespace kelm::webservice::client
