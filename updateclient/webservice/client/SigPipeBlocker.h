#pragma once

#include <signal.h>

namespace kelm::webservice::client {

// Keeps SIGPIPE from the calling thread while it lives: a TLS write to a connection that the
// server has closed must fail the call, not end the host program. A SIGPIPE raised meanwhile is
// consumed before the thread's signal mask is restored. The process's signal handling is not
// touched.
class SigPipeBlocker {
public:
    SigPipeBlocker();
    ~SigPipeBlocker();
    SigPipeBlocker(const SigPipeBlocker&) = delete;
    SigPipeBlocker& operator=(const SigPipeBlocker&) = delete;

private:
    sigset_t m_previous;
    bool m_active = false;
};

} // namespace kelm::webservice::client
