#pragma once

#include "client/UpdateEvent.h"
#include "vision/logging/LogEvent.h"
#include "vision/util/Listener.h"

namespace quorva::com::client {
class Client;
}

namespace quorva::gui {

class CoalescingPoster;
class ServerLogFollower;

// The two listeners of a server log view: the protocol client's notices and the entries of its
// mirror of the server's loggers go to the view's follower, and when the follower says so the
// view's update event is posted. Connection notices come on the thread that connects or
// disconnects, the rest on the receive thread under the client's data lock (and the logger's
// lock for entries); no widget is touched there.
class ServerLogListener : public quorva::util::Listener<quorva::com::client::UpdateEvent>,
                          public quorva::util::Listener<quorva::logging::LogEvent> {
public:
    // All three outlive the listener.
    ServerLogListener(quorva::com::client::Client& client, ServerLogFollower& follower,
                      CoalescingPoster& poster);
    ServerLogListener(const ServerLogListener&) = delete;
    ServerLogListener& operator=(const ServerLogListener&) = delete;
    // Detaches when still attached.
    ~ServerLogListener() override;

    // GUI thread: starts listening to the client and its mirror.
    void attach();
    // GUI thread: stops listening to both and waits for a notice being handled. Never called
    // under the data lock: the notifiers hold it.
    void detach();

    void onEvent(const quorva::com::client::UpdateEvent& event) override;
    void onEvent(const quorva::logging::LogEvent& event) override;

private:
    quorva::com::client::Client& m_client;
    ServerLogFollower& m_follower;
    CoalescingPoster& m_poster;
    bool m_attached = false;
};

} // namespace quorva::gui
