#include "server/ClientChannel.h"

#include <exception>

#include "vision/Version.h"
#include "vision/concurrent/Lock.h"

namespace quorva::com::server {

using quorva::concurrent::Lock;

ClientChannel::ClientChannel() = default;

void ClientChannel::acceptPeer(std::uint16_t port, const std::function<bool()>& keepGoing,
                               const std::function<std::int32_t()>& imageWidth,
                               const std::function<std::int32_t()>& imageHeight)
{
    m_acceptor.listen(port);
    if (!keepGoing()) {
        m_acceptor.close();
        return;
    }
    const int connection = m_acceptor.accept();
    {
        Lock gate(m_pushGate);
        m_com.reset();
        m_failure.reset();
        m_com.adopt(connection);
    }
    // Outside the gate: the image size comes from the camera, whose queued log entries are
    // logged on the way out, and a logging thread may be waiting for the gate with its logger
    // held. Pushes send nothing until the peer is marked connected.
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
    m_connected.store(true);
}

void ClientChannel::push(std::unique_ptr<quorva::io::com::Message> message)
{
    Lock gate(m_pushGate);
    if (!m_connected.load()) {
        return;
    }
    try {
        m_com.send(std::move(message));
    } catch (const std::exception& e) {
        m_connected.store(false);
        m_com.shutdown();
        // A failure that drop or wake caused is not the peer's.
        if (!m_dropping.load() && !m_failure) {
            m_failure = e.what();
        }
    }
}

std::optional<std::string> ClientChannel::takeFailure()
{
    Lock gate(m_pushGate);
    std::optional<std::string> failure;
    failure.swap(m_failure);
    return failure;
}

bool ClientChannel::drop()
{
    // Shut down first: a push blocked in a send to this peer fails at once and frees the gate.
    // That failure is ours, so the push reports nothing.
    m_dropping.store(true);
    const bool was = m_connected.load();
    m_com.shutdown();
    Lock gate(m_pushGate);
    m_connected.store(false);
    m_com.shutdown();
    m_dropping.store(false);
    return was;
}

void ClientChannel::reset()
{
    Lock gate(m_pushGate);
    m_connected.store(false);
    m_failure.reset();
    m_com.reset();
}

void ClientChannel::wake()
{
    m_acceptor.shutdown();
    m_com.shutdown();
}

} // namespace quorva::com::server
