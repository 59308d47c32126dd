#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vision/concurrent/Mutex.h"
#include "vision/io/com/Message.h"
#include "vision/io/net/TCPSocket.h"

namespace quorva::io::com {

// One end of a message channel over TCP. The socket operations of the base (open, bind, listen,
// accept, connect, close, shutdown) establish and end the connection; this class registers the
// message prototypes, sends messages and receives and dispatches them.
//
// Server mode (answersRequests true) answers a received type-3 request itself with the
// prototype's body. Client mode sends a type-3 request and waits up to 101 x 50 ms for its
// answer, which the receiving thread reads into the registered prototype; the wait ends at once
// with the connection's failure when a receive fails or the channel is shut down or reset.
//
// Threads: one thread loops on receive(); any thread may send(). A body is built in memory
// before any channel lock is taken, and the send lock is held only while the bytes go out, so
// writing a body may take other components' locks freely. A client's type-3 requests go one at a
// time (a second one waits for the first exchange to end); other messages may leave meanwhile.
// A handler run by receive() must not wait for a type-3 answer on the same channel.
class Com : public quorva::io::net::TCPSocket {
public:
    static constexpr std::int32_t AnswerPollMillis = 50;
    static constexpr std::int32_t AnswerPolls = 101;
    // The body deadline both ends use (setBodyTimeout): a message whose rest has not come this
    // long after its first byte ends the connection.
    static constexpr std::int32_t BodyTimeoutMillis = 10000;

    explicit Com(bool answersRequests);
    ~Com() override;

    // Takes the prototype that reads (and in server mode answers) messages of its identifier.
    // Registration waits for a receive in progress, so register before the receive thread runs.
    // ComException "Message is NULL." or "A message with the same id already has been
    // registered." (the earlier prototype stays).
    void registerMessage(std::unique_ptr<Message> message);

    // Sends the identifier and body of a message made for this one send; null does nothing. In
    // client mode a type-3 request then waits for its answer: ComException "Timeout while waiting
    // for response." when it has not come after 101 waits of 50 ms. Socket failures pass on as
    // SocketException. The message is destroyed in every case.
    void send(std::unique_ptr<Message> message);
    using TCPSocket::send;

    // The bytes send() writes for a message: its identifier, then its body. Built without any
    // lock, so a pusher can frame a message on its own thread and have another thread send it.
    static std::vector<std::uint8_t> frameOf(Message& message);
    // Writes bytes made by frameOf as one message, under the send lock, without any answer
    // wait.
    void sendFrame(const std::vector<std::uint8_t>& bytes);
    // Sends bytes made by frameOf for a message of that identifier and type, as send() does.
    void sendFramed(std::int32_t identifier, std::int32_t type,
                    const std::vector<std::uint8_t>& bytes);

    // A client-mode request with answer in two halves, so that one thread can write it and
    // another wait for it while later messages leave: beginRequest waits for the previous
    // exchange to end (at most its time-out), marks the identifier awaited and writes the
    // bytes; awaitAnswer then waits until the answer has been read (returns), the connection
    // has ended (the error it ended with) or 101 x 50 ms have passed since the begin
    // (ComException "Timeout while waiting for response."). Every begun request must be
    // awaited once; one that is not is given up at its deadline.
    struct PendingRequest {
        std::uint64_t serial = 0;
        std::uint64_t endings = 0;
        std::chrono::steady_clock::time_point deadline;
    };
    PendingRequest beginRequest(std::int32_t identifier, const std::vector<std::uint8_t>& bytes);
    void awaitAnswer(const PendingRequest& request);
    // True when the connection has ended since the request began (its end has been reported
    // by whoever ended it: a failed receive or a shutdown).
    bool endedSince(const PendingRequest& request);

    // Reads one identifier and its body and acts on it, inside `extra` when given (the handler
    // runs under it). ComException "Received message not registered." (the body stays unread:
    // end the connection) and, in client mode, "Unexpected response received." for an answer
    // nobody waits for. Blocks until a message arrives or the socket is shut down or closed.
    void receive(quorva::concurrent::Mutex* extra = nullptr);
    using TCPSocket::receive;

    // The hello record a server sends right after accepting: version major, minor, patch, build,
    // then the image width and height, each an int32 in its own socket send (not buffered).
    void sendHello(std::int32_t imageWidth, std::int32_t imageHeight);
    // One int32 of the hello record, sent straight to the socket.
    void sendHelloValue(std::int32_t value);

    // Ends the connection: closes the socket (a receive blocked in it fails) and drops what the
    // streams hold; input still buffered is dropped by the next receive(), so this never waits
    // for a receive in progress (which may be waiting for a lock the caller holds). The registry
    // stays for the next connection.
    void reset();

    // Once the first byte of a message has come, the rest must follow within this time, or
    // receive() fails with a SocketException ("Timeout while receiving data."). 0, the default,
    // waits for ever. Set before the receive thread runs.
    void setBodyTimeout(std::int32_t millis) { m_bodyTimeoutMillis = millis; }

    bool answersRequests() const { return m_answersRequests; }

    // Shuts the connection down both ways (a blocked receive fails) and ends the wait of a
    // request for its answer at once. Safe from any thread.
    void shutdown();

    // Client mode: true while a request of that identifier waits for its answer. A handler can
    // ask it before it applies an answer's body, so a body nobody asked for changes nothing.
    bool awaitsAnswer(std::int32_t identifier);

private:
    void receiveOne(quorva::concurrent::Mutex* extra);
    void writeMessage(const std::vector<std::uint8_t>& bytes);
    void sendAndAwaitAnswer(std::int32_t identifier, const std::vector<std::uint8_t>& bytes);
    void acceptAnswer(std::int32_t identifier);
    // The connection has ended (a receive failed, or it was shut down or closed): a request
    // waiting for its answer fails at once with this error instead of waiting out its time.
    void connectionEnded(std::exception_ptr error);
    void closeExchange(std::uint64_t serial);

    const bool m_answersRequests;
    std::map<std::int32_t, std::unique_ptr<Message>> m_registry;

    std::mutex m_sendMutex;                   // held only while a message's bytes go out
    quorva::concurrent::Mutex m_receiveMutex; // one receive at a time; also the registry
    std::mutex m_pendingMutex;                // guards the exchange state below
    std::condition_variable m_answered;
    // The one type-3 exchange at a time (client mode).
    std::int32_t m_pending = 0; // identifier of the awaited answer, 0 = none
    bool m_exchangeOpen = false;
    std::uint64_t m_exchangeSerial = 0;        // of the latest exchange begun
    std::set<std::uint64_t> m_answeredSerials; // answered, their waiters not yet back
    std::chrono::steady_clock::time_point m_exchangeDeadline;
    std::uint64_t m_endings = 0; // connection ends seen so far (m_pendingMutex)
    // The failures of the last few ends, by their number (m_pendingMutex).
    std::deque<std::pair<std::uint64_t, std::exception_ptr>> m_endErrors;
    std::atomic<bool> m_inputStale{false}; // set by reset(), honoured by receive()
    std::int32_t m_bodyTimeoutMillis = 0;
};

} // namespace quorva::io::com
