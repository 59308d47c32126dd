#pragma once

// A camera server in this process on free loopback ports, a folder of its own for config.xml,
// and a raw wire client that speaks the channel's framing.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "server/Server.h"
#include "tests/server/WireClient.h"

namespace quorva::test {

inline std::filesystem::path freshFolder(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quorva_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The names in a folder, sorted.
inline std::vector<std::string> folderListing(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline quorva::com::server::ServerOptions freeOptions(const std::filesystem::path& dir)
{
    quorva::com::server::ServerOptions options;
    options.configPort = freeTcpPort();
    options.tirselPort = freeTcpPort();
    options.telnetPort = freeTcpPort();
    options.udpDestinationPort = freeUdpPort();
    options.udpLocalPort = freeUdpPort();
    options.workingDirectory = dir.string();
    return options;
}

// A client of the message channel: reads the hello record, sends messages, reads them back.
class ChannelClient {
public:
    explicit ChannelClient(std::uint16_t port, Millis connectDeadline = Millis(10000))
        : m_wire(port, connectDeadline)
    {
    }

    bool connected() const { return m_wire.connected(); }
    WireClient& wire() { return m_wire; }

    std::optional<std::string> hello() { return m_wire.receive(24); }

    bool send(const std::string& name, const std::string& body = std::string())
    {
        return m_wire.send(idBytes(name) + body);
    }

    // The next message's identifier, or nothing.
    std::optional<std::int32_t> nextId(Millis deadline = Millis(10000))
    {
        const auto bytes = m_wire.receive(4, deadline);
        if (!bytes) {
            return std::nullopt;
        }
        return readLe32(*bytes, 0);
    }

    std::optional<std::string> bytes(std::size_t n) { return m_wire.receive(n); }

    // Skips messages until one with this identifier arrives; the known notifications (Stream,
    // LogUpdate, TestConnection) are read over by their layouts. Returns false on a timeout or
    // an unknown message.
    bool waitFor(const std::string& name, Millis deadline = Millis(10000));

    // Reads the body of a Stream message (the identifier already read); returns its flags.
    std::optional<std::int32_t> readStreamBody(std::string* body = nullptr);

    // Reads the body of a LogUpdate (identifier already read): logger name, index, text.
    struct LogUpdate {
        std::string logger;
        std::int32_t index = 0;
        std::int32_t level = 0;
        std::string text;
    };
    std::optional<LogUpdate> readLogUpdateBody();

private:
    std::optional<std::string> readString();
    std::optional<std::string> readImage();
    std::optional<std::string> readPolygon();
    std::optional<std::string> readFrame();
    std::optional<std::string> readMatchings();

    WireClient m_wire;
};

} // namespace quorva::test
