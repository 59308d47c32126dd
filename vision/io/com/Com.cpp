#include "vision/io/com/Com.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include "vision/Version.h"
#include "vision/concurrent/Lock.h"
#include "vision/io/com/ComException.h"
#include "vision/io/net/SocketException.h"
#include "vision/io/serialization/BinaryReader.h"
#include "vision/io/serialization/BinaryWriter.h"
#include "vision/io/serialization/MemorySink.h"

namespace quorva::io::com {

using quorva::io::serialization::BinaryReader;
using quorva::io::serialization::BinaryWriter;
using quorva::io::serialization::MemorySink;

namespace {

std::exception_ptr closedLocally()
{
    return std::make_exception_ptr(
        quorva::io::net::SocketException::fromErrno("Couldn't read data.", ECONNABORTED));
}

std::array<std::uint8_t, 4> littleEndian(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

} // namespace

Com::Com(bool answersRequests) : m_answersRequests(answersRequests) {}

Com::~Com()
{
    close();
}

void Com::registerMessage(std::unique_ptr<Message> message)
{
    if (!message) {
        throw ComException("Message is NULL.");
    }
    quorva::concurrent::Lock lock(m_receiveMutex);
    const std::int32_t identifier = message->identifier();
    if (m_registry.count(identifier) != 0) {
        throw ComException("A message with the same id already has been registered.");
    }
    m_registry.emplace(identifier, std::move(message));
}

std::vector<std::uint8_t> Com::frameOf(Message& message)
{
    MemorySink sink;
    BinaryWriter writer(sink);
    writer.writeInt32(message.identifier());
    message.write(writer);
    return sink.take();
}

void Com::send(std::unique_ptr<Message> message)
{
    if (!message) {
        return;
    }
    // Built before any lock: writing a body may take the locks of the components it describes.
    const std::vector<std::uint8_t> bytes = frameOf(*message);
    sendFramed(message->identifier(), message->type(), bytes);
}

void Com::sendFramed(std::int32_t identifier, std::int32_t type,
                     const std::vector<std::uint8_t>& bytes)
{
    if (!m_answersRequests && type == Message::RequestWithResponse) {
        sendAndAwaitAnswer(identifier, bytes);
    } else {
        writeMessage(bytes);
    }
}

void Com::sendFrame(const std::vector<std::uint8_t>& bytes)
{
    writeMessage(bytes);
}

void Com::writeMessage(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    // The 1024-byte pieces of one message are held back by the system until the message is
    // complete, so a large one travels in full segments instead of one small packet a piece,
    // and its end leaves at once.
    struct Cork {
        explicit Cork(Com& owner) : com(owner) { com.setCorked(true); }
        Cork(const Cork&) = delete;
        Cork& operator=(const Cork&) = delete;
        ~Cork() { com.setCorked(false); }
        Com& com;
    } cork(*this);
    try {
        OutputStream::write(bytes.data(), bytes.size());
        flush();
    } catch (...) {
        discardOutput();
        throw;
    }
}

void Com::sendAndAwaitAnswer(std::int32_t identifier, const std::vector<std::uint8_t>& bytes)
{
    awaitAnswer(beginRequest(identifier, bytes));
}

Com::PendingRequest Com::beginRequest(std::int32_t identifier,
                                      const std::vector<std::uint8_t>& bytes)
{
    PendingRequest request;
    {
        std::unique_lock<std::mutex> lock(m_pendingMutex);
        // One exchange at a time. An exchange whose waiter never came is given up at its
        // deadline, so a lost waiter can never block the channel for good.
        if (!m_answered.wait_until(lock, m_exchangeDeadline, [this] { return !m_exchangeOpen; })) {
            m_pending = 0;
            m_exchangeOpen = false;
        }
        request.serial = ++m_exchangeSerial;
        // Answers of exchanges whose waiter never came are forgotten after a while.
        while (!m_answeredSerials.empty() && *m_answeredSerials.begin() + 64 < request.serial) {
            m_answeredSerials.erase(m_answeredSerials.begin());
        }
        request.endings = m_endings;
        request.deadline = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(AnswerPollMillis * AnswerPolls);
        // Set before the request leaves: the answer may arrive before the wait starts.
        m_pending = identifier;
        m_exchangeOpen = true;
        m_exchangeDeadline = request.deadline;
    }
    try {
        writeMessage(bytes);
    } catch (...) {
        closeExchange(request.serial);
        throw;
    }
    return request;
}

void Com::awaitAnswer(const PendingRequest& request)
{
    std::unique_lock<std::mutex> lock(m_pendingMutex);
    const auto answered = [this, &request] { return m_answeredSerials.count(request.serial) != 0; };
    m_answered.wait_until(lock, request.deadline, [this, &request, &answered] {
        return answered() || m_endings != request.endings ||
               !(m_exchangeSerial == request.serial && m_exchangeOpen);
    });
    if (answered()) {
        m_answeredSerials.erase(request.serial);
        return;
    }
    const bool ended = m_endings != request.endings;
    if (m_exchangeSerial == request.serial && m_exchangeOpen) {
        m_pending = 0; // a late answer is unexpected from now on
        m_exchangeOpen = false;
        m_answered.notify_all();
    }
    if (ended) {
        // The first end after the begin is this request's cause.
        for (const auto& [ending, error] : m_endErrors) {
            if (ending == request.endings + 1 && error) {
                std::rethrow_exception(error);
            }
        }
    }
    throw ComException("Timeout while waiting for response.");
}

bool Com::endedSince(const PendingRequest& request)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_endings != request.endings;
}

void Com::closeExchange(std::uint64_t serial)
{
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        if (m_exchangeSerial != serial || !m_exchangeOpen) {
            return;
        }
        m_pending = 0;
        m_exchangeOpen = false;
    }
    m_answered.notify_all();
}

void Com::connectionEnded(std::exception_ptr error)
{
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        ++m_endings;
        m_endErrors.emplace_back(m_endings, std::move(error));
        if (m_endErrors.size() > 8) {
            m_endErrors.pop_front();
        }
        // No answer can come any more; the next exchange (of the next connection) may begin.
        m_pending = 0;
        m_exchangeOpen = false;
    }
    m_answered.notify_all();
}

void Com::shutdown()
{
    // Before the socket goes down: the receive failure it causes is not the reason.
    connectionEnded(closedLocally());
    TCPSocket::shutdown();
}

void Com::acceptAnswer(std::int32_t identifier)
{
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        if (m_pending == 0 || identifier != m_pending) {
            throw ComException("Unexpected response received.");
        }
        m_pending = 0;
        m_exchangeOpen = false;
        m_answeredSerials.insert(m_exchangeSerial);
    }
    m_answered.notify_all();
}

bool Com::awaitsAnswer(std::int32_t identifier)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    return m_pending != 0 && m_pending == identifier;
}

void Com::receive(quorva::concurrent::Mutex* extra)
{
    quorva::concurrent::Lock lock(m_receiveMutex);
    try {
        receiveOne(extra);
    } catch (const std::exception&) {
        // The owner ends the connection now; a request waiting for its answer learns why at
        // once.
        if (!m_answersRequests) {
            connectionEnded(std::current_exception());
        }
        throw;
    }
}

void Com::receiveOne(quorva::concurrent::Mutex* extra)
{
    if (m_inputStale.exchange(false)) {
        discardInput();
    }
    // An idle peer may wait as long as it likes; once a message has begun it must come whole.
    struct DeadlineGuard {
        explicit DeadlineGuard(Com& owner) : com(owner) {}
        DeadlineGuard(const DeadlineGuard&) = delete;
        DeadlineGuard& operator=(const DeadlineGuard&) = delete;
        ~DeadlineGuard() { com.setReadDeadline(std::nullopt); }
        Com& com;
    };
    std::optional<DeadlineGuard> deadline;
    if (m_bodyTimeoutMillis > 0) {
        awaitInput();
        deadline.emplace(*this);
        setReadDeadline(std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(m_bodyTimeoutMillis));
    }
    BinaryReader reader(static_cast<InputStream&>(*this));
    const std::int32_t identifier = reader.readInt32();
    const auto found = m_registry.find(identifier);
    if (found == m_registry.end()) {
        throw ComException("Received message not registered.");
    }
    Message& prototype = *found->second;
    if (extra != nullptr) {
        quorva::concurrent::Lock handlerLock(*extra);
        prototype.readAndAct(reader);
    } else {
        prototype.readAndAct(reader);
    }
    if (prototype.type() != Message::RequestWithResponse) {
        return;
    }
    if (m_answersRequests) {
        writeMessage(frameOf(prototype));
    } else {
        acceptAnswer(identifier);
    }
}

void Com::sendHello(std::int32_t imageWidth, std::int32_t imageHeight)
{
    const quorva::Version& version = quorva::Version::singleton();
    for (const std::int32_t value : {version.major(), version.minor(), version.patch(),
                                     version.build(), imageWidth, imageHeight}) {
        sendHelloValue(value);
    }
}

void Com::sendHelloValue(std::int32_t value)
{
    const std::array<std::uint8_t, 4> bytes = littleEndian(value);
    std::lock_guard<std::mutex> lock(m_sendMutex);
    TCPSocket::send(bytes.data(), bytes.size());
}

void Com::reset()
{
    connectionEnded(closedLocally());
    close();
    m_inputStale.store(true);
    // The send lock is only ever held around a socket write, which the close has ended.
    std::lock_guard<std::mutex> sending(m_sendMutex);
    discardOutput();
}

} // namespace quorva::io::com
