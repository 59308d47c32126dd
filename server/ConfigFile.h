#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "server/ServerConfig.h"
#include "server/TelnetConfig.h"
#include "server/UDPSenderConfig.h"

namespace quorva::io::serialization {
class XmlReader;
class XmlWriter;
} // namespace quorva::io::serialization
namespace quorva::logging {
class Logger;
}

namespace quorva::com::server {

// The camera server's configuration file (config.xml): root "Data", content "Quorva", and the
// sections Server, UDPSender, Telnet, Camera, Analyzer, Database, PolygonDivider and Logging in
// this order. The server's own values are validated as they are read (a bad value logs a WARNING
// and keeps its default); the vision components read and write their sections through the
// callbacks, each applied as soon as it has been read.
class ConfigFile {
public:
    // The values the file holds for the server itself.
    struct Settings {
        ServerConfig server;
        UDPSenderConfig udp;
        TelnetConfig telnet;
        bool logToConsole = true;
    };

    // Reader and writer of one component's fields: the camera, analyzer and divider fields
    // inside "Configuration", the database's content of "Database".
    struct Section {
        std::function<void(quorva::io::serialization::XmlWriter&)> write;
        std::function<void(quorva::io::serialization::XmlReader&)> read;
    };
    struct Components {
        Section camera;
        Section analyzer;
        Section database;
        Section divider;
    };

    ConfigFile(std::filesystem::path file, quorva::logging::Logger& logger);

    const std::filesystem::path& path() const { return m_file; }
    // Where a file that failed to load is kept: the file name with ".bad" appended.
    std::filesystem::path keptAsidePath() const;

    // Removes the temporary files that interrupted saves left, then reads the file into
    // settings (which hold the defaults on entry) and the components. A missing file logs FATAL
    // "Couldn't load configuration. config.xml is missing."; a damaged one "... is damaged: " +
    // reason, and it is moved aside so that no save can overwrite it (the sections read before
    // the damage stay applied); both then log WARNING "Using default configuration.". A value
    // that does not parse or lies out of range keeps its default with a WARNING naming the
    // element and the value used, and a copy of the file as read is kept aside before any save
    // writes the values used. True when the whole file was read ("Config loaded.").
    bool load(Settings& settings, const Components& components) const;

    // Writes the whole document as it goes into a temporary file renamed over the target, so a
    // failed save leaves the previous file intact and the document is never held whole in
    // memory; the components' writers should work on copies taken before. Saves run one at a
    // time. While an unreadable file could not be moved aside,
    // it is never overwritten: the save is refused with a WARNING. Logs INFO "Config saved." or
    // WARNING "Couldn't save configuration. " + reason. True on success.
    bool save(const Settings& settings, const Components& components) const;

    // The document as save() writes it.
    static std::string toText(const Settings& settings, const Components& components);

private:
    static void write(quorva::io::serialization::XmlWriter& writer, const Settings& settings,
                      const Components& components);
    void read(quorva::io::serialization::XmlReader& reader, Settings& settings,
              const Components& components) const;
    void keepAside() const;
    void keepCopyAside() const;
    void removeStaleTemporaries() const;
    void valueReplaced(std::string_view element, const std::string& text,
                       const std::string& used) const;

    std::filesystem::path m_file;
    quorva::logging::Logger& m_logger;
    // Set while the file at m_file is an unreadable one that could not be kept aside.
    mutable std::atomic<bool> m_unreadableInPlace{false};
    mutable bool m_valuesReplaced = false; // during load
    mutable std::mutex m_saveMutex;
};

} // namespace quorva::com::server
