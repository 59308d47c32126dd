/*
 * Exchanges raw bytes with a server over loopback sockets and builds the little-endian values for
 * them by hand. WireClient connects with retries, and its methods share one descriptor, m_fd,
 * where -1 means not connected. Its reads turn their duration into one end time at entry, so many
 * short reads together stay within a single budget. UdpReceiver holds a bound socket in the same
 * way but hands out one datagram per call.
 */
#include "tests/server/WireClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quorva::test {

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binding to port 0 lets the kernel pick an unused port, which getsockname reads back. The socket
// is closed before returning, so the number is not reserved and another process can still take it.
std::uint16_t freePort(int type)
{
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in address = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Never returns a negative number, because poll takes that as a wait without limit. At 0 poll
// still reports data that has already arrived.
int remainingMs(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<Millis>(end - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

} // namespace

std::uint16_t freeTcpPort()
{
    return freePort(SOCK_STREAM);
}
std::uint16_t freeUdpPort()
{
    return freePort(SOCK_DGRAM);
}

std::int32_t messageId(const std::string& name)
{
    std::uint32_t h = 0;
    for (const char c : name) {
        // Going through signed char makes a byte such as 0xE9 count as -23 on every platform, and
        // the unsigned sum wraps without undefined behaviour.
        h = h * 31u +
            static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    // The closing NUL adds nothing but its multiplication, so "A" gives 65 * 31 = 2015. A hash of
    // 0, as for an empty name, becomes 1.
    h = h * 31u;
    return h == 0 ? 1 : static_cast<std::int32_t>(h);
}

std::string le16(std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    return {static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
}

std::string le32(std::int32_t v)
{
    // Shifting the unsigned value gives the two's complement bytes of negatives too: -2 becomes FE
    // FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    std::string s;
    for (int i = 0; i < 4; ++i) {
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    }
    return s;
}

std::string le64(std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    std::string s;
    for (int i = 0; i < 8; ++i) {
        s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    }
    return s;
}

// Starts at the highest byte: bytes 34 12 give 0x12, then 0x1234. A string that is too short makes
// at() throw std::out_of_range.
std::int16_t readLe16(const std::string& s, std::size_t offset)
{
    std::uint16_t u = 0;
    for (int i = 1; i >= 0; --i) {
        u = static_cast<std::uint16_t>(
            (u << 8) | static_cast<unsigned char>(s.at(offset + static_cast<std::size_t>(i))));
    }
    return static_cast<std::int16_t>(u);
}

std::int32_t readLe32(const std::string& s, std::size_t offset)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and
        // overwrite the higher bytes.
        u = (u << 8) | static_cast<unsigned char>(s.at(offset + static_cast<std::size_t>(i)));
    }
    return static_cast<std::int32_t>(u);
}

std::int64_t readLe64(const std::string& s, std::size_t offset)
{
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) {
        u = (u << 8) | static_cast<unsigned char>(s.at(offset + static_cast<std::size_t>(i)));
    }
    return static_cast<std::int64_t>(u);
}

std::string idBytes(const std::string& name)
{
    return le32(messageId(name));
}

WireClient::WireClient(std::uint16_t port, Millis deadline)
{
    const auto end = Clock::now() + deadline;
    for (;;) {
        // Each try takes a new socket, since one whose connect failed cannot portably be used
        // again. At least one try is made, even with a deadline of 0.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            m_fd = fd;
            return;
        }
        ::close(fd);
        if (Clock::now() >= end) {
            return;
        }
        std::this_thread::sleep_for(Millis(50));
    }
}

WireClient::~WireClient()
{
    close();
}

bool WireClient::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // The kernel may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a write to a closed connection into an error instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return m_fd >= 0;
}

std::optional<std::string> WireClient::receive(std::size_t n, Millis deadline)
{
    const auto end = Clock::now() + deadline;
    std::string data;
    while (m_fd >= 0 && data.size() < n) {
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs(end));
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[65536];
        // Asks for no more than is missing, so bytes of a following message stay in the socket for
        // the next call.
        const std::size_t want = std::min(sizeof chunk, n - data.size());
        const ssize_t got = ::recv(m_fd, chunk, want, 0);
        if (got <= 0) {
            return std::nullopt;
        }
        data.append(chunk, static_cast<std::size_t>(got));
    }
    if (data.size() < n) {
        return std::nullopt;
    }
    return data;
}

std::string WireClient::receiveFor(Millis duration)
{
    const auto end = Clock::now() + duration;
    std::string data;
    while (m_fd >= 0) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, remainingMs(end)) <= 0) {
            break;
        }
        char chunk[65536];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            break;
        }
        data.append(chunk, static_cast<std::size_t>(got));
    }
    return data;
}

bool WireClient::waitForClose(Millis deadline)
{
    const auto end = Clock::now() + deadline;
    while (m_fd >= 0) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, remainingMs(end)) <= 0) {
            return false;
        }
        char chunk[65536];
        // Pending data must be read away first, because recv reports the close with 0 only after
        // it. A connection error counts as closed too.
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return true;
        }
    }
    return true;
}

void WireClient::shrinkReceiveBuffer()
{
    const int size = 4096;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

void WireClient::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second close, such as the destructor's, do nothing.
        m_fd = -1;
    }
}

UdpReceiver::UdpReceiver(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

UdpReceiver::~UdpReceiver()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::optional<std::string> UdpReceiver::receive(Millis deadline)
{
    if (m_fd < 0) {
        return std::nullopt;
    }
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(deadline.count())) <= 0) {
        return std::nullopt;
    }
    char datagram[65536];
    const ssize_t got = ::recv(m_fd, datagram, sizeof datagram, 0);
    // Here 0 means an empty datagram, not a close as on TCP, and gives an empty string.
    if (got < 0) {
        return std::nullopt;
    }
    return std::string(datagram, static_cast<std::size_t>(got));
}

} // namespace quorva::test
