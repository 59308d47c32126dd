/*
 * Borrows a context from the pool for one call and gives it back exactly once, through finish() or
 * the destructor. Afterwards the context may serve another call, so the caller must not use it or
 * data that it allocated.
 */
#include "updateclient/webservice/client/SoapItemLease.h"

#include "platform/wininet/WinInetPlugin.h"
#include "updateclient/webservice/WebServiceException.h"
#include "updateclient/webservice/client/SoapBindings.h"
#include "updateclient/webservice/client/SoapCache.h"

#include <exception>
#include <iostream>

namespace kelm::webservice::client {

SoapItemLease::SoapItemLease(SoapCache& pool, bool checkFault)
    : m_pool(pool), m_item(pool.acquire()), m_checkFault(checkFault)
{
    // A pooled context keeps its plugin between calls, so registration is needed only on its first
    // use.
    if (pool.systemTransport() && !wininet::WinInetPlugin::isRegisteredOn(soap()) &&
        wininet::WinInetPlugin::registerOn(soap()) != SOAP_OK) {
        // A throwing constructor never reaches the destructor, so the context has to be given back
        // here.
        giveBack(true);
        m_finished = true;
        throw WebServiceException("The system's connection settings cannot be used.");
    }
}

SoapItemLease::~SoapItemLease()
{
    if (!m_finished) {
        giveBack(soap()->error != SOAP_OK);
    }
}

struct soap* SoapItemLease::soap() const
{
    return m_item->soap();
}

const char* SoapItemLease::url() const
{
    return m_pool.url();
}

void SoapItemLease::finish()
{
    if (m_finished) {
        return;
    }
    // Set before the throw below, so the destructor does not give the context back a second time.
    m_finished = true;
    const bool failed = soap()->error != SOAP_OK;
    std::string fault;
    if (failed && m_checkFault) {
        // Copied now because the fault strings belong to the context, which giveBack() replaces.
        fault = faultText(soap());
    }
    giveBack(failed);
    if (failed && m_checkFault) {
        throw WebServiceException(fault);
    }
}

void SoapItemLease::giveBack(bool failed) noexcept
{
    try {
        if (failed) {
            m_pool.replace(m_item);
        } else {
            soap_destroy(soap());
            soap_end(soap());
            m_pool.release(m_item);
        }
    } catch (const std::exception& e) {
        std::cerr << "SOAP context could not be returned: " << e.what() << std::endl;
    }
}

std::string SoapItemLease::faultText(struct soap* soap)
{
    // A received fault is taken as it stands; other errors get their standard code and text.
    if (soap->error != SOAP_FAULT) {
        // Fills in the code and text that are read below.
        soap_set_fault(soap);
    }
    std::string text;
    const char** code = soap_faultcode(soap);
    if (code && *code) {
        text += *code;
        text += ": ";
    }
    if (const char* string = soap_fault_string(soap)) {
        text += string;
    }
    if (const char* detail = soap_fault_detail(soap)) {
        text += " Details: ";
        text += detail;
    }
    return text;
}

} // namespace kelm::webservice::client
