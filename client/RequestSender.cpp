/*
 * Carries posted requests to the channel over two queues and two threads. post() appends to
 * m_queue, and run() takes from its front and either sends a plain frame or begins an exchange
 * that it hands to await() through m_awaited. Both queues and m_stopping are guarded by m_mutex,
 * and both threads sleep on m_wake. A request's path ends in Ticket::finish(), which releases
 * whoever blocks in wait().
 */
#include "client/RequestSender.h"

#include <exception>
#include <utility>

#include "vision/io/com/Message.h"

namespace quorva::com::client {

bool RequestSender::Ticket::wait()
{
    // m_finished is never reset, so a wait that starts after finish() returns at once, and
    // repeated waits give the same result.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished; });
    return m_sent;
}

void RequestSender::Ticket::finish(bool sent)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
        m_sent = sent;
    }
    m_done.notify_all();
}

RequestSender::RequestSender(quorva::io::com::Com& channel, Live live, Failed failed)
    : m_channel(channel), m_live(std::move(live)), m_failed(std::move(failed))
{
}

RequestSender::~RequestSender()
{
    // Both threads use this object's members, and destroying a std::thread that is still joinable
    // ends the program, so they are joined first.
    stop();
}

void RequestSender::stop()
{
    {
        // Set under the mutex so that a thread between testing its condition and falling asleep
        // cannot miss the wake-up. Must not be called from the Live or Failed callback: these run
        // on the threads joined below, and a thread cannot join itself.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_waiter.joinable()) {
        m_waiter.join();
    }
    dropQueued();
    // The waiter may find m_awaited empty and leave while the sender is still inside
    // beginRequest(). The entry that the sender then adds has no thread left to take it, so its
    // ticket is finished here, after both joins.
    std::deque<Awaited> awaited;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        awaited.swap(m_awaited);
    }
    for (Awaited& entry : awaited) {
        entry.ticket->finish(false);
    }
}

std::shared_ptr<RequestSender::Ticket> RequestSender::post(std::int32_t identifier,
                                                           std::int32_t type,
                                                           std::vector<std::uint8_t> bytes,
                                                           std::uint64_t generation)
{
    auto ticket = std::make_shared<Ticket>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tested under the lock that stop() sets it with: a request is either queued before the
        // flag, and dropped by stop(), or refused here.
        if (m_stopping) {
            ticket->finish(false);
            return ticket;
        }
        m_queue.push_back({identifier, type, std::move(bytes), generation, ticket});
        // Not joinable means never started here, since stop() sets m_stopping before it joins. The
        // new threads block on m_mutex until this scope ends.
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
            m_waiter = std::thread([this] { await(); });
        }
    }
    m_wake.notify_all(); // the waiter shares the condition
    return ticket;
}

void RequestSender::dropQueued()
{
    // Swapped out so that the tickets are finished without holding m_mutex. A request that run()
    // has already taken is not affected.
    std::deque<Request> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_queue);
    }
    for (Request& request : dropped) {
        request.ticket->finish(false);
    }
}

void RequestSender::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Tested before the queue is touched, so requests still waiting are left for stop() to
            // drop instead of being sent.
            if (m_stopping) {
                return;
            }
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Asked without m_mutex held, so the callback can itself call post() or dropQueued().
        if (!m_live(request.generation)) {
            request.ticket->finish(false);
            continue;
        }
        // If the channel reports answersRequests(), even this type goes out as a plain frame, and
        // its ticket finishes as soon as the frame is sent.
        const bool withAnswer = request.type == quorva::io::com::Message::RequestWithResponse &&
                                !m_channel.answersRequests();
        try {
            if (withAnswer) {
                // Queued after beginRequest() returns, so the waiter sees exchanges that have
                // begun, in the order they began. The ticket stays open for await() to finish.
                Awaited entry{m_channel.beginRequest(request.identifier, request.bytes),
                              request.generation, request.ticket};
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_awaited.push_back(std::move(entry));
                }
                m_wake.notify_all();
                continue;
            }
            m_channel.sendFrame(request.bytes);
            request.ticket->finish(true);
        } catch (const std::exception& e) {
            // Reported before the ticket finishes, so a caller whose wait() returns false after a
            // failed send knows that m_failed has already run.
            m_failed(request.generation, e.what());
            request.ticket->finish(false);
        }
    }
}

void RequestSender::await()
{
    for (;;) {
        Awaited entry;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_awaited.empty(); });
            if (m_awaited.empty()) {
                return; // stopping
            }
            entry = std::move(m_awaited.front());
            m_awaited.pop_front();
        }
        // Also when stopping: the exchange ends with its answer, its time-out or the shut-down
        // channel, and the channel takes the next one only after it.
        try {
            m_channel.awaitAnswer(entry.request);
            entry.ticket->finish(true);
        } catch (const std::exception& e) {
            // A connection that ended under the wait is reported by whoever ended it (the
            // failed receive, the disconnect); a time-out is this thread's to report.
            if (!m_channel.endedSince(entry.request)) {
                // Runs on the waiter thread, while run() calls the same callback on the sender
                // thread, so the callback must cope with both at once.
                m_failed(entry.generation, e.what());
            }
            entry.ticket->finish(false);
        }
    }
}

} // namespace quorva::com::client
