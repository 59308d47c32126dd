#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/TcpAcceptor.h"
#include "vision/io/com/Com.h"

namespace quorva::com::server {

// One server end of a message channel and its single peer: accepting with the hello record,
// pushes from any thread, and the end of the connection.
//
// Pushes never wait for the peer: each is framed on the pushing thread and put on a small
// bounded queue that the channel's own sender thread writes out. When the queue is full the
// oldest queued frame goes first (other pushes only when no frame is queued), so a slow peer
// loses frames, and the capture thread and every other peer go on. A peer whose queued pushes
// make no progress for SendTimeoutMillis is dropped, as is one whose send fails; the reason is
// kept and the thread that receives notices the closed socket, cleans up and reports it. Nothing
// here logs: a pusher may be a logging thread that holds its logger.
//
// The queue mutex is a leaf: nothing else is locked, and nothing waits for the peer, under it.
class ClientChannel {
public:
    // What a push carries: a frame may be dropped for a newer one when the peer falls behind.
    enum class Kind { Frame, Other };

    static constexpr std::size_t MaxQueuedPushes = 256;
    static constexpr std::size_t MaxQueuedBytes = 4 * 1024 * 1024;
    static constexpr std::int32_t SendTimeoutMillis = TcpAcceptor::SendTimeoutMillis;
    // A message whose body stops arriving is given up after this long, freeing the channel.
    static constexpr std::int32_t BodyTimeoutMillis = quorva::io::com::Com::BodyTimeoutMillis;

    ClientChannel();
    ~ClientChannel();
    ClientChannel(const ClientChannel&) = delete;
    ClientChannel& operator=(const ClientChannel&) = delete;

    quorva::io::com::Com& com() { return m_com; }

    // Listens on port ahead of the first acceptPeer, which then accepts on this socket, so that
    // a port held by another program is found before anything else starts. Throws SocketException.
    void listen(std::uint16_t port);

    // Closes a listening socket that no acceptPeer waits on (after a start that failed).
    void stopListening();

    // Listens on port (unless listen() did), returns when keepGoing() is false right after the
    // listen, else accepts one peer, sends the hello record (the four version values, then the
    // image width and height from imageSize, which may throw: the peer then has 16 bytes and is
    // dropped) and marks it connected. Throws on failure; the channel is then reset.
    void acceptPeer(std::uint16_t port, const std::function<bool()>& keepGoing,
                    const std::function<std::int32_t()>& imageWidth,
                    const std::function<std::int32_t()>& imageHeight);

    bool isConnected() const { return m_connected.load(); }

    // Queues a push for the connected peer (nothing without one); returns at once. A peer that
    // has taken nothing for the send time-out is dropped here and the reason kept.
    void push(std::unique_ptr<quorva::io::com::Message> message, Kind kind = Kind::Other);

    // Drops the peer when its queued pushes have made no progress for the send time-out, also
    // when nothing is pushed any more (for a periodic caller).
    void checkStalled();

    // The reason the first failed push of this peer gave, once; nothing when no push failed (or
    // the failure came from drop or wake). For the receiving thread, after drop.
    std::optional<std::string> takeFailure();

    // Takes the peer off: no more pushes, queued ones forgotten, its socket shut down. True when
    // it was connected.
    bool drop();

    // Closes the socket and empties both streams and the queue (after the receiving thread has
    // given up); a kept failure is forgotten.
    void reset();

    // Wakes a thread waiting in accept or receive (stop).
    void wake();

    // The port being listened on while waiting for a peer, 0 otherwise.
    std::uint16_t listeningPort() const { return m_acceptor.localPort(); }

    // Pushes waiting for the sender thread (tests).
    std::size_t queuedPushes();

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        std::vector<std::uint8_t> bytes;
        Kind kind;
    };

    void sendLoop();
    bool stalled(Clock::time_point now) const;
    void fail(const std::string& reason);
    void clearQueue();
    // Forgets the queue and waits until the sender thread has left its current write.
    void quiesce(std::unique_lock<std::mutex>& lock);

    quorva::io::com::Com m_com{true};
    TcpAcceptor m_acceptor;
    std::atomic<bool> m_listening{false}; // listen() opened the socket the next accept uses
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_dropping{false};

    std::mutex m_queueMutex; // everything below
    std::condition_variable m_queueChanged;
    std::deque<Pending> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_writing = false;
    bool m_quit = false;
    Clock::time_point m_lastProgress{};
    std::optional<std::string> m_failure;

    std::thread m_sender; // last: runs on the members above
};

} // namespace quorva::com::server
