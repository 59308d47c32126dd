#pragma once

#include "updateclient/webservice/client/SigPipeBlocker.h"

#include <string>

struct soap;

namespace kelm::webservice::client {

class SoapCache;
class SoapItem;

// Holds one context of the pool for one call. finish() gives it back and, with check-fault
// set, turns an error of the call into a WebServiceException; the destructor gives back a
// context that was not finished, silently. A context whose call failed is replaced by a fresh
// copy of the prototype, so no error state (or half-read connection) is handed out again.
class SoapItemLease {
public:
    SoapItemLease(SoapCache& pool, bool checkFault);
    SoapItemLease(const SoapItemLease&) = delete;
    SoapItemLease& operator=(const SoapItemLease&) = delete;
    ~SoapItemLease();

    struct soap* soap() const;
    const char* url() const;

    // Gives the context back; throws WebServiceException with the fault text when check-fault
    // is set and the call failed.
    void finish();

    // "code: string Details: detail", each part only when present.
    static std::string faultText(struct soap* soap);

private:
    void giveBack(bool failed) noexcept;

    SigPipeBlocker m_sigPipeBlocker;
    SoapCache& m_pool;
    SoapItem* m_item;
    bool m_checkFault;
    bool m_finished = false;
};

} // namespace kelm::webservice::client
