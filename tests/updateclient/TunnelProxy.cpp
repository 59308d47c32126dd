/*
 * Accepts loopback connections, reads one CONNECT head from each and copies bytes between the
 * client and the named loopback port. One thread accepts, and each connection has its own thread
 * in serve(). The mutex guards the recorded heads, the open sockets and the thread list. Other
 * threads only shut a listed socket down, which wakes its serving thread; that thread alone closes
 * it, so a listed descriptor number cannot be reused.
 */
#include "tests/updateclient/TunnelProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace kelm::test {

namespace {

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the test program.
bool sendAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

int connectToLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies both ways until either side closes, or 10 s pass without traffic.
void relay(int a, int b)
{
    pollfd entries[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char chunk[16384];
    for (;;) {
        if (::poll(entries, 2, 10000) <= 0) {
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // Hang-ups and errors count too, not just POLLIN: recv then returns 0 or -1 and the
            // relay ends.
            if (entries[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::recv(entries[i].fd, chunk, sizeof chunk, 0);
            if (n <= 0 || !sendAll(entries[1 - i].fd, chunk, static_cast<std::size_t>(n))) {
                return;
            }
        }
    }
}

} // namespace

TunnelProxy::TunnelProxy()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_listenFd < 0 ||
        ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 16) != 0) {
        throw std::runtime_error("tunnel proxy: cannot listen");
    }
    // The port was left at 0 for bind, so the system chose a free one; it has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread(&TunnelProxy::acceptLoop, this);
}

TunnelProxy::~TunnelProxy()
{
    // Set before the shutdown, so that the accept loop, woken with an error, sees the flag and
    // leaves.
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        for (int fd : m_sockets) {
            ::shutdown(fd, SHUT_RDWR);
        }
        // The threads are joined outside the lock, because serve() needs the mutex to remove its
        // sockets before it ends.
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ::close(m_listenFd);
}

std::vector<std::string> TunnelProxy::connectRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_connects;
}

void TunnelProxy::dropTunnels()
{
    std::unique_lock lock(m_mutex);
    for (int fd : m_sockets) {
        ::shutdown(fd, SHUT_RDWR);
    }
    // The wait releases the mutex, so the serving threads can empty the list; it gives up after 20
    // s.
    m_closed.wait_for(lock, std::chrono::seconds(20), [this] { return m_sockets.empty(); });
}

void TunnelProxy::acceptLoop()
{
    while (!m_stopping) {
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) {
            if (m_stopping) {
                return;
            }
            continue;
        }
        std::lock_guard lock(m_mutex);
        // Checked again under the lock: once the destructor has taken the thread list, a thread
        // added here would not be joined.
        if (m_stopping) {
            ::close(fd);
            return;
        }
        m_sockets.push_back(fd);
        m_threads.emplace_back(&TunnelProxy::serve, this, fd);
    }
}

void TunnelProxy::serve(int client)
{
    std::string head;
    char c = 0;
    // Read byte by byte, so nothing behind the blank line is swallowed; those bytes belong to the
    // tunnel.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 &&
           ::recv(client, &c, 1, 0) == 1) {
        head += c;
    }
    int target = -1;
    const std::size_t colon = head.find(':');
    const std::size_t space = head.find(' ', colon == std::string::npos ? 0 : colon);
    if (head.rfind("CONNECT ", 0) == 0 && colon != std::string::npos &&
        space != std::string::npos) {
        {
            std::lock_guard lock(m_mutex);
            m_connects.push_back(head);
        }
        // In "CONNECT localhost:443 HTTP/1.1" the colon is at 17 and the space at 21, so 3
        // characters from 18 give "443". The host name is ignored.
        const unsigned long port = std::stoul(head.substr(colon + 1, space - colon - 1));
        target = connectToLoopback(static_cast<std::uint16_t>(port));
    }
    if (target >= 0) {
        {
            std::lock_guard lock(m_mutex);
            m_sockets.push_back(target);
        }
        static constexpr char Established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
        if (sendAll(client, Established, sizeof Established - 1)) {
            relay(client, target);
        }
    }
    // Removing and closing happen under one lock, so no other thread shuts down a descriptor that
    // is already closed.
    std::lock_guard lock(m_mutex);
    for (int fd : {client, target}) {
        if (fd < 0) {
            continue;
        }
        m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), fd), m_sockets.end());
        ::close(fd);
    }
    m_closed.notify_all();
}

} // namespace kelm::test
