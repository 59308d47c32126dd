/*
 * Runs a camera server for as long as the object lives: the folder is made before the server
 * starts and removed after it is gone, because its configuration is kept there. The options are
 * stored, so connect() uses the same port that the server was started with. stop() may be called
 * early; the destructor's own call then finds the server stopped and does nothing.
 */
#include "tests/configclient/InProcessServer.h"

#include <QFile>
#include <chrono>
#include <string>
#include <thread>

#include "client/ClientException.h"
#include "tests/server/ServerHarness.h"

namespace dolvane::test {

InProcessServer::InProcessServer(std::uint16_t configPort)
{
    static int count = 0;
    m_dir =
        quorva::test::freshFolder(std::string("dolvane_server_").append(std::to_string(++count)));
    m_options = quorva::test::freeOptions(m_dir);
    if (configPort != 0) {
        m_options.configPort = configPort;
    }
    m_server = std::make_unique<quorva::com::server::Server>(m_options);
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
                client.connect("127.0.0.1", port());
                return;
            } catch (const quorva::com::client::ClientException& e) {
                const bool refused =
                    std::string(e.what()).rfind("Connecting to host failed.", 0) == 0;
                // A refused connection is tried again, any other client error ends the loop at
                // once. Attempts count from 0 to 100, so there are at most 101 tries with 100
                // pauses of 20 ms, about two seconds of waiting.
                if (!refused || attempt == 100) {
                    // An exception that leaves a thread function ends the process, so it is kept
                    // here and rethrown in the caller's thread after the join.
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
