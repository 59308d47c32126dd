/*
 * Plays a scripted TCP peer on the loopback interface from one background thread. The constructor
 * opens the listening socket and starts the thread, which accepts clients one after another and
 * sends each the bytes that the chosen behaviour calls for. A test watches progress through atomic
 * counters and a closed flag, while the current descriptor is shared under a lock so that the
 * destructor can interrupt a conversation. Destruction raises the stop flag, shuts the sockets
 * down to wake the thread, joins it and only then closes the listening socket.
 */
#include "tests/configclient/camera/FakeCameraServer.h"

#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/server/WireClient.h"
#include "vision/Version.h"

namespace dolvane::test {

namespace {

// Six 32-bit values, lowest byte first, make 24 bytes: 640 goes out as 80 02 00 00 in hexadecimal.
// The loop in talk() that sends the hello at once counts on this length.
std::string helloRecord()
{
    const quorva::Version& version = quorva::Version::singleton();
    std::string bytes;
    for (const std::int32_t value :
         {version.major(), version.minor(), version.patch(), version.build(), 640, 480}) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((bits >> shift) & 0xff));
        }
    }
    return bytes;
}

} // namespace

FakeCameraServer::FakeCameraServer(Behaviour behaviour) : m_behaviour(behaviour)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port was left at zero, so the system picks a free one at bind; getsockname then writes
    // it into the address.
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    ::listen(m_listen, 4);
    m_thread = std::thread([this] { serve(); });
}

FakeCameraServer::~FakeCameraServer()
{
    m_stopping.store(true);
    ::shutdown(m_listen, SHUT_RDWR);
    {
        // serve() resets m_connection under this lock before it closes the descriptor, so the
        // shutdown cannot hit a number that has since been reused.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_connection != -1) {
            ::shutdown(m_connection, SHUT_RDWR);
        }
    }
    m_thread.join();
    ::close(m_listen);
}

void FakeCameraServer::serve()
{
    while (!m_stopping.load()) {
        const int connection = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection == -1) {
            return;
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_connection = connection;
        }
        m_sent.store(0);
        m_received.store(0);
        m_peerClosed.store(false);
        talk(connection);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_connection = -1;
        }
        ::close(connection);
    }
}

bool FakeCameraServer::sendByte(int connection, char byte)
{
    if (::send(connection, &byte, 1, MSG_NOSIGNAL) != 1) {
        return false;
    }
    ++m_sent;
    return true;
}

void FakeCameraServer::talk(int connection)
{
    std::string script;
    bool drip = false;
    switch (m_behaviour) {
    case Behaviour::Silent:
        break;
    case Behaviour::DripHello:
        script = helloRecord();
        drip = true;
        break;
    case Behaviour::NoAnswers:
        script = helloRecord();
        break;
    case Behaviour::DripAnswers: {
        // The answer to the first request of the configuration fetch: a camera configuration
        // that names the camera and then comes ever so slowly.
        const std::string camera = "Still Image Camera (640x480)";
        // The name has 28 characters, so its length goes out as 28, 0, 0, 0. The 4096 zeros behind
        // it, at 150 ms each, last over ten minutes.
        script = helloRecord() + quorva::test::idBytes("GetCameraConfig") +
                 std::string{static_cast<char>(camera.size()), 0, 0, 0} + camera +
                 std::string(4096, '\0');
        drip = true;
        break;
    }
    }
    std::size_t next = 0;
    // DripHello keeps next at 0, so the loop below drips its hello too; Silent has an empty script
    // that must not be indexed.
    if (m_behaviour != Behaviour::DripHello && m_behaviour != Behaviour::Silent) {
        // The hello goes at once, as a camera server sends it.
        for (; next < 24; ++next) {
            if (!sendByte(connection, script[next])) {
                return;
            }
        }
        if (m_behaviour == Behaviour::DripAnswers) {
            for (; next < 28; ++next) {
                if (!sendByte(connection, script[next])) {
                    return;
                }
            }
        }
    }
    while (!m_stopping.load()) {
        pollfd entry{connection, POLLIN, 0};
        // The poll timeout sets the pace of the drip; without one, the stop flag is still looked
        // at every 50 ms.
        if (::poll(&entry, 1, drip ? DripMillis : 50) > 0) {
            char buffer[512];
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                m_peerClosed.store(true);
                return;
            }
            m_received += static_cast<int>(got);
            continue;
        }
        if (drip && next < script.size() && !sendByte(connection, script[next++])) {
            return;
        }
    }
}

} // namespace dolvane::test
