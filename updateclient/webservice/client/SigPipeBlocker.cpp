/*
 * Blocks SIGPIPE for the constructing thread and puts the saved mask back on destruction, so both
 * must run on the same thread.
 */
#include "updateclient/webservice/client/SigPipeBlocker.h"

#include <pthread.h>

#include <ctime>

namespace kelm::webservice::client {

namespace {

sigset_t sigPipeOnly()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

} // namespace

SigPipeBlocker::SigPipeBlocker()
{
    const sigset_t set = sigPipeOnly();
    // Already blocked by the caller: leave the caller's arrangement alone.
    m_active = pthread_sigmask(SIG_BLOCK, &set, &m_previous) == 0 &&
               sigismember(&m_previous, SIGPIPE) == 0;
}

SigPipeBlocker::~SigPipeBlocker()
{
    if (!m_active) {
        return;
    }
    const sigset_t set = sigPipeOnly();
    sigset_t pending;
    // Takes a pending SIGPIPE without waiting while it is still blocked; restoring the mask first
    // would deliver it.
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
        const timespec noWait{0, 0};
        sigtimedwait(&set, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

} // namespace kelm::webservice::client
