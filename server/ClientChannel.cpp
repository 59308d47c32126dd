/*
 * Sends messages to one peer from a thread of its own, so that push does not wait for the network.
 * acceptPeer takes a connection, sends the greeting and marks it connected; push then frames and
 * queues messages, and sendLoop writes them one at a time. m_queueMutex guards the queue, its byte
 * count, the writing flag, the progress time and the kept failure. Writes run without that lock,
 * so quiesce must see the current one end before the connection is replaced.
 */
#include "server/ClientChannel.h"

#include <algorithm>
#include <exception>

#include "vision/Version.h"

namespace quorva::com::server {

ClientChannel::ClientChannel() : m_sender([this] { sendLoop(); })
{
    m_com.setBodyTimeout(BodyTimeoutMillis);
}

ClientChannel::~ClientChannel()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Set under the lock so that the sender cannot miss it between testing its condition and
        // going to sleep.
        m_quit = true;
        m_connected.store(false);
        clearQueue();
    }
    m_queueChanged.notify_all();
    m_com.shutdown();
    m_sender.join();
}

void ClientChannel::listen(std::uint16_t port)
{
    m_acceptor.listen(port);
    m_listening.store(true);
}

void ClientChannel::stopListening()
{
    m_listening.store(false);
    m_acceptor.close();
}

void ClientChannel::acceptPeer(std::uint16_t port, const std::function<bool()>& keepGoing,
                               const std::function<std::int32_t()>& imageWidth,
                               const std::function<std::int32_t()>& imageHeight)
{
    // A port already opened by listen() is used for this one accept. The flag is cleared either
    // way, so a later call listens again.
    if (!m_listening.exchange(false)) {
        m_acceptor.listen(port);
    }
    // Asked once the socket is listening, so that a stop requested after this point can still
    // reach the accept through wake().
    if (!keepGoing()) {
        m_acceptor.close();
        return;
    }
    const int connection = m_acceptor.accept();
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        quiesce(lock);
        m_com.reset();
        m_failure.reset();
        m_com.adopt(connection);
    }
    // Outside the queue lock: the image size comes from the camera, whose queued log entries are
    // logged on the way out. Pushes queue nothing until the peer is marked connected.
    try {
        const quorva::Version& version = quorva::Version::singleton();
        m_com.sendHelloValue(version.major());
        m_com.sendHelloValue(version.minor());
        m_com.sendHelloValue(version.patch());
        m_com.sendHelloValue(version.build());
        m_com.sendHelloValue(imageWidth());
        m_com.sendHelloValue(imageHeight());
    } catch (...) {
        reset();
        throw;
    }
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // The time starts afresh, so nothing before this peer counts as a stall. Marking it connected
    // last keeps queued messages from getting ahead of the greeting.
    m_lastProgress = Clock::now();
    m_connected.store(true);
}

void ClientChannel::push(std::unique_ptr<quorva::io::com::Message> message, Kind kind)
{
    if (!message || !m_connected.load()) {
        return;
    }
    // Framed before the lock: writing a body may take the locks of what it describes.
    std::vector<std::uint8_t> bytes = quorva::io::com::Com::frameOf(*message);
    message.reset();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The peer may have been dropped while the message was being framed.
        if (!m_connected.load()) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if (stalled(now)) {
            fail("Couldn't send data: the peer took nothing for " +
                 std::to_string(SendTimeoutMillis / 1000) + " s.");
            return;
        }
        // After an idle spell the last progress is old; without this restart the next push would
        // take the idle time for a stall.
        if (m_queue.empty() && !m_writing) {
            m_lastProgress = now;
        }
        // Gives up the oldest frame first, or the oldest message when no frame is queued. The loop
        // also ends on an empty queue, so a message larger than MaxQueuedBytes is still queued,
        // alone.
        while (!m_queue.empty() && (m_queue.size() >= MaxQueuedPushes ||
                                    m_queuedBytes + bytes.size() > MaxQueuedBytes)) {
            auto victim = std::find_if(m_queue.begin(), m_queue.end(),
                                       [](const Pending& p) { return p.kind == Kind::Frame; });
            if (victim == m_queue.end()) {
                victim = m_queue.begin();
            }
            m_queuedBytes -= victim->bytes.size();
            m_queue.erase(victim);
        }
        m_queuedBytes += bytes.size();
        m_queue.push_back(Pending{std::move(bytes), kind});
    }
    m_queueChanged.notify_all();
}

// Finds a stall during times when no push comes to notice it.
void ClientChannel::checkStalled()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_connected.load() && stalled(Clock::now())) {
        fail("Couldn't send data: the peer took nothing for " +
             std::to_string(SendTimeoutMillis / 1000) + " s.");
    }
}

bool ClientChannel::stalled(Clock::time_point now) const
{
    return (m_writing || !m_queue.empty()) &&
           now - m_lastProgress >= std::chrono::milliseconds(SendTimeoutMillis);
}

// Needs m_queueMutex held. The first reason is kept; later ones do not replace it.
void ClientChannel::fail(const std::string& reason)
{
    // Kept before the shutdown, which wakes the receiving thread: its drop() would otherwise
    // make this failure look like its own. A failure that drop or wake caused is not the peer's.
    if (!m_dropping.load() && !m_failure) {
        m_failure = reason;
    }
    m_connected.store(false);
    clearQueue();
    m_com.shutdown();
}

void ClientChannel::clearQueue()
{
    m_queue.clear();
    m_queuedBytes = 0;
}

void ClientChannel::quiesce(std::unique_lock<std::mutex>& lock)
{
    clearQueue();
    m_queueChanged.wait(lock, [this] { return !m_writing; });
}

void ClientChannel::sendLoop()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, [this] { return m_quit || !m_queue.empty(); });
        if (m_quit) {
            return;
        }
        // Removed before unlocking, so that push cannot evict the message being written. m_writing
        // stands for it in the meantime.
        Pending next = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= next.bytes.size();
        m_writing = true;
        lock.unlock();
        std::optional<std::string> error;
        try {
            m_com.sendFrame(next.bytes);
        } catch (const std::exception& e) {
            error = e.what();
        }
        next.bytes.clear();
        lock.lock();
        m_writing = false;
        m_lastProgress = Clock::now();
        // Once the connection has been given up, a write error is only the result of that and is
        // not reported.
        if (error && m_connected.load()) {
            fail(*error);
        }
        // Wakes quiesce, which waits for m_writing to turn false.
        m_queueChanged.notify_all();
    }
}

std::optional<std::string> ClientChannel::takeFailure()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    std::optional<std::string> failure;
    failure.swap(m_failure);
    return failure;
}

bool ClientChannel::drop()
{
    // Shut down first: a write blocked in a send to this peer fails at once. That failure is
    // ours, so nothing is reported for it.
    m_dropping.store(true);
    const bool was = m_connected.load();
    m_com.shutdown();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_connected.store(false);
        clearQueue();
        // Repeated under the lock, because acceptPeer may have put in another connection since the
        // first call.
        m_com.shutdown();
    }
    m_dropping.store(false);
    return was;
}

void ClientChannel::reset()
{
    // Comes before the wait in quiesce, which could otherwise last as long as a blocked write. A
    // failure this provokes is cleared below.
    m_com.shutdown();
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_connected.store(false);
    quiesce(lock);
    m_failure.reset();
    m_com.reset();
}

void ClientChannel::wake()
{
    m_acceptor.shutdown();
    m_com.shutdown();
}

// The message being written is not counted.
std::size_t ClientChannel::queuedPushes()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

} // namespace quorva::com::server
