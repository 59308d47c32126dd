/*
 * Passes client updates and mirrored log entries to the follower, and posts to the view only when
 * the follower accepts one. The follower keeps the state; this class manages the two
 * registrations.
 */
#include "client/gui/ServerLogListener.h"

#include "client/Client.h"
#include "client/gui/CoalescingPoster.h"
#include "client/gui/ServerLogFollower.h"
#include "vision/concurrent/Lock.h"
#include "vision/logging/Logging.h"

namespace quorva::gui {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;
using quorva::logging::LogEvent;

namespace {
quorva::logging::Logging& mirrorOf(Client& client)
{
    // The lock covers only fetching the reference and is released before the caller adds or
    // removes a listener.
    quorva::concurrent::Lock lock(client.dataLock);
    return client.serverLogs();
}
} // namespace

ServerLogListener::ServerLogListener(Client& client, ServerLogFollower& follower,
                                     CoalescingPoster& poster)
    : m_client(client), m_follower(follower), m_poster(poster)
{
}

ServerLogListener::~ServerLogListener()
{
    detach();
}

void ServerLogListener::attach()
{
    if (m_attached) {
        return;
    }
    // The cast picks the base for this event type; detach() must pass the same one.
    m_client.addListener(static_cast<quorva::util::Listener<UpdateEvent>*>(this));
    mirrorOf(m_client).addListener(static_cast<quorva::util::Listener<LogEvent>*>(this));
    m_attached = true;
}

void ServerLogListener::detach()
{
    // Makes a second call harmless, such as the destructor's after an explicit detach().
    if (!m_attached) {
        return;
    }
    m_client.removeListenerAndWait(static_cast<quorva::util::Listener<UpdateEvent>*>(this));
    mirrorOf(m_client).removeListenerAndWait(static_cast<quorva::util::Listener<LogEvent>*>(this));
    m_attached = false;
}

void ServerLogListener::onEvent(const UpdateEvent& event)
{
    if (m_follower.offerUpdate(event)) {
        m_poster.post();
    }
}

void ServerLogListener::onEvent(const LogEvent& event)
{
    if (m_follower.offerLog(event)) {
        m_poster.post();
    }
}

} // namespace quorva::gui
