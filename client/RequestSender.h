#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vision/io/com/Com.h"

namespace quorva::com::client {

// The one thread that writes a protocol client's requests to its channel, in the order they were
// posted. Callers (the GUI thread above all) only build the bytes in memory and post them, so
// they never wait behind a slow or stopped server. The answer of a request with answer is waited
// for by a second thread, so later requests without answer leave meanwhile (a later request with
// answer waits for the exchange before it, as the channel allows one at a time).
//
// Each request carries the connection generation it was made for; right before it leaves, the
// client says whether that generation is still the live connection, and a request of an ended
// connection is dropped instead of reaching the next server.
class RequestSender {
public:
    // What became of one posted request.
    class Ticket {
    public:
        // Blocks until the request was sent (and, with answer, answered), failed or was
        // dropped; true when it was sent (and answered).
        bool wait();

    private:
        friend class RequestSender;
        void finish(bool sent);

        std::mutex m_mutex;
        std::condition_variable m_done;
        bool m_finished = false;
        bool m_sent = false;
    };

    // True while requests of that generation belong to the live connection.
    using Live = std::function<bool(std::uint64_t generation)>;
    // Called on the sender thread after a send of that generation failed, with the failure text.
    using Failed = std::function<void(std::uint64_t generation, const std::string& reason)>;

    RequestSender(quorva::io::com::Com& channel, Live live, Failed failed);
    // stop().
    ~RequestSender();
    RequestSender(const RequestSender&) = delete;
    RequestSender& operator=(const RequestSender&) = delete;

    // Queues a message's wire bytes (Com::frame) and returns at once; the thread starts on the
    // first post.
    std::shared_ptr<Ticket> post(std::int32_t identifier, std::int32_t type,
                                 std::vector<std::uint8_t> bytes, std::uint64_t generation);

    // Drops every request that has not left yet; their tickets finish unsent.
    void dropQueued();

    // Ends the thread after the send in progress (which ends with its time-out or the channel's
    // shutdown) and drops what still waits; later posts finish unsent at once.
    void stop();

private:
    struct Request {
        std::int32_t identifier = 0;
        std::int32_t type = 0;
        std::vector<std::uint8_t> bytes;
        std::uint64_t generation = 0;
        std::shared_ptr<Ticket> ticket;
    };

    struct Awaited {
        quorva::io::com::Com::PendingRequest request;
        std::uint64_t generation = 0;
        std::shared_ptr<Ticket> ticket;
    };

    void run();
    void await();

    quorva::io::com::Com& m_channel;
    Live m_live;
    Failed m_failed;
    std::mutex m_mutex; // a leaf: guards the queue and the flags below
    std::condition_variable m_wake;
    std::deque<Request> m_queue;
    std::deque<Awaited> m_awaited;
    bool m_stopping = false;
    std::thread m_thread;
    std::thread m_waiter;
};

} // namespace quorva::com::client
