#pragma once

// The real camera server in this process, on free loopback ports, with its config.xml in a
// folder of its own.

#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "client/Client.h"
#include "server/Server.h"

namespace dolvane::test {

class InProcessServer {
public:
    // configPort 0: a free one.
    explicit InProcessServer(std::uint16_t configPort = 0);
    ~InProcessServer();

    quorva::com::server::Server& server() { return *m_server; }
    // Its ports, among them the configuration port and the test-tool channel's.
    const quorva::com::server::ServerOptions& options() const { return m_options; }
    std::uint16_t port() const { return m_options.configPort; }
    // The test-tool channel's port.
    std::uint16_t tirselPort() const { return m_options.tirselPort; }
    const std::filesystem::path& folder() const { return m_dir; }
    // config.xml as the server last wrote it.
    QString configXml() const;

    // Connects the client, trying again while the server's listening thread is starting.
    // Runs the connect on a thread of its own, as the program's connect dialog does.
    void connect(quorva::com::client::Client& client);
    // Stops the server, which saves its configuration.
    void stop();

private:
    std::filesystem::path m_dir;
    quorva::com::server::ServerOptions m_options;
    std::unique_ptr<quorva::com::server::Server> m_server;
};

} // namespace dolvane::test
