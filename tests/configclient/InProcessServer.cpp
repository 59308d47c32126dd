#include "tests/configclient/InProcessServer.h"

#include <QFile>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

#include "client/ClientException.h"
#include "vision/io/net/TCPSocket.h"

namespace dolvane::test {

namespace {
std::uint16_t freeTcpPort()
{
    quorva::io::net::TCPSocket socket;
    socket.open();
    socket.bind(0);
    return socket.localPort();
}
} // namespace

InProcessServer::InProcessServer()
{
    static int count = 0;
    m_dir = std::filesystem::temp_directory_path() /
            ("dolvane_server_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    quorva::com::server::ServerOptions options;
    options.configPort = freeTcpPort();
    options.tirselPort = freeTcpPort();
    options.telnetPort = freeTcpPort();
    options.udpDestinationPort = freeTcpPort();
    options.udpLocalPort = freeTcpPort();
    options.workingDirectory = m_dir.string();
    m_port = options.configPort;
    m_tirselPort = options.tirselPort;
    m_server = std::make_unique<quorva::com::server::Server>(options);
    m_server->start();
}

InProcessServer::~InProcessServer()
{
    stop();
    m_server.reset();
    std::filesystem::remove_all(m_dir);
}

void InProcessServer::stop()
{
    if (m_server && !m_server->isStopped()) {
        m_server->stop();
    }
}

QString InProcessServer::configXml() const
{
    QFile file(QString::fromStdString((m_dir / "config.xml").string()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void InProcessServer::connect(quorva::com::client::Client& client)
{
    std::exception_ptr failure;
    std::thread connecting([&] {
        for (int attempt = 0;; ++attempt) {
            try {
                client.connect("127.0.0.1", m_port);
                return;
            } catch (const quorva::com::client::ClientException& e) {
                const bool refused =
                    std::string(e.what()).rfind("Connecting to host failed.", 0) == 0;
                if (!refused || attempt == 100) {
                    failure = std::current_exception();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    });
    connecting.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace dolvane::test
