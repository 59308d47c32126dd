#include "vision/io/com/Com.h"

#include <array>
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

std::vector<std::uint8_t> frame(std::int32_t identifier, Message& message)
{
    MemorySink sink;
    BinaryWriter writer(sink);
    writer.writeInt32(identifier);
    message.write(writer);
    return sink.take();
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

void Com::send(std::unique_ptr<Message> message)
{
    if (!message) {
        return;
    }
    // Built before any lock: writing a body may take the locks of the components it describes.
    const std::vector<std::uint8_t> bytes = frame(message->identifier(), *message);
    if (!m_answersRequests && message->type() == Message::RequestWithResponse) {
        sendAndAwaitAnswer(message->identifier(), bytes);
    } else {
        writeMessage(bytes);
    }
}

std::vector<std::uint8_t> Com::frameOf(Message& message)
{
    return frame(message.identifier(), message);
}

void Com::sendFrame(const std::vector<std::uint8_t>& bytes)
{
    writeMessage(bytes);
}

void Com::writeMessage(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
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
    std::lock_guard<std::mutex> exchange(m_requestMutex);
    {
        // Set before the request leaves: the answer may arrive before the wait starts.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending = identifier;
    }
    try {
        writeMessage(bytes);
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        m_pending = 0;
        throw;
    }
    std::unique_lock<std::mutex> lock(m_pendingMutex);
    const auto limit = std::chrono::milliseconds(AnswerPollMillis * AnswerPolls);
    if (!m_answered.wait_for(lock, limit, [this] { return m_pending == 0; })) {
        m_pending = 0; // a late answer is unexpected from now on
        throw ComException("Timeout while waiting for response.");
    }
}

void Com::acceptAnswer(std::int32_t identifier)
{
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        if (m_pending == 0 || identifier != m_pending) {
            throw ComException("Unexpected response received.");
        }
        m_pending = 0;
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
        if (bufferedInput() == 0) {
            while (!waitReadable(PollMillis)) {
            }
        }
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
        writeMessage(frame(identifier, prototype));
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
    close();
    m_inputStale.store(true);
    // The send lock is only ever held around a socket write, which the close has ended.
    std::lock_guard<std::mutex> sending(m_sendMutex);
    discardOutput();
}

} // namespace quorva::io::com
