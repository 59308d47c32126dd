/*
 * Loads and saves the server's XML configuration, mixing its own settings with sections that the
 * components handle through callbacks. A load clears leftover temporaries, parses the file and
 * applies it section by section, then puts the original aside if it was damaged or if a value had
 * to be replaced. When putting it aside fails, a flag is set that makes later saves refuse while
 * the file is still there. Saving streams the document through the same writing function that
 * produces the text form, so the two have the same content.
 */
#include "server/ConfigFile.h"

#include <charconv>
#include <exception>
#include <system_error>

#include "server/ConfigValues.h"
#include "vision/Exception.h"
#include "vision/io/serialization/AtomicFile.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"
#include "vision/logging/LogText.h"
#include "vision/logging/Logger.h"

namespace quorva::com::server {

using quorva::io::serialization::AtomicFile;
using quorva::io::serialization::XmlReader;
using quorva::io::serialization::XmlWriter;

namespace {

// An unsigned or signed decimal text as a whole, or nothing.
std::optional<std::int64_t> parseInteger(const std::string& text)
{
    // Spaces are trimmed in front, and spaces and line ends behind, because from_chars skips
    // nothing itself. " 8080\n" gives 8080, while "80a" gives nothing since parsing stops before
    // the end. Empty text, a leading plus sign and a value beyond 64 bits give nothing too.
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin != end && *begin == ' ') {
        ++begin;
    }
    while (end != begin && (end[-1] == ' ' || end[-1] == '\n' || end[-1] == '\r')) {
        --end;
    }
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || begin == end) {
        return std::nullopt;
    }
    return value;
}

void callSection(const ConfigFile::Section& section, XmlWriter& writer)
{
    // A component without a writer leaves its enclosing element empty instead of throwing
    // bad_function_call.
    if (section.write) {
        section.write(writer);
    }
}

} // namespace

ConfigFile::ConfigFile(std::filesystem::path file, quorva::logging::Logger& logger)
    : m_file(std::move(file)), m_logger(logger)
{
}

std::filesystem::path ConfigFile::keptAsidePath() const
{
    // Appending with += keeps the whole name, so config.xml becomes config.xml.bad in the same
    // folder; replacing the extension would give config.bad.
    std::filesystem::path aside = m_file;
    aside += ".bad";
    return aside;
}

void ConfigFile::write(XmlWriter& writer, const Settings& settings, const Components& components)
{
    // The read method opens the same elements in the same order and nesting, so a change to the
    // layout here has to be made there as well.
    writer.beginElement("Quorva");

    writer.beginElement("Server");
    writer.writeUInt32("AutoSaveInterval", settings.server.AutoSaveInterval);
    writer.writeBool("RequestSysTime", settings.server.RequestSysTime);
    writer.endElement();

    writer.beginElement("UDPSender");
    writer.beginElement("Configuration");
    writer.writeBool("AutoDistribute", settings.udp.AutoDistribute);
    writer.writeUInt16("DestinationPort", settings.udp.DestinationPort);
    writer.writeString("DestinationAddress", settings.udp.DestinationAddress);
    writer.endElement();
    writer.endElement();

    writer.beginElement("Telnet");
    writer.writeUInt16("Port", settings.telnet.Port);
    writer.writeUInt32("Timeout", settings.telnet.Timeout);
    writer.endElement();

    writer.beginElement("Camera");
    writer.beginElement("Configuration");
    callSection(components.camera, writer);
    writer.endElement();
    writer.endElement();

    writer.beginElement("Analyzer");
    writer.beginElement("Configuration");
    callSection(components.analyzer, writer);
    writer.endElement();
    writer.endElement();

    writer.beginElement("Database");
    callSection(components.database, writer);
    writer.endElement();

    writer.beginElement("PolygonDivider");
    writer.beginElement("Configuration");
    callSection(components.divider, writer);
    writer.endElement();
    writer.endElement();

    writer.beginElement("Logging");
    writer.writeBool("LogToConsole", settings.logToConsole);
    writer.endElement();

    writer.endElement();
}

void ConfigFile::read(XmlReader& reader, Settings& settings, const Components& components) const
{
    // Reads a port as text and checks it as a 64-bit number before narrowing. 70000 is therefore
    // rejected and the current value kept, where a direct cast to 16 bits would turn it into 4464.
    auto readPort = [&](const char* name, std::uint16_t& target) {
        std::string text;
        reader.readString(name, text);
        const auto value = parseInteger(text);
        const auto port = value ? ConfigValues::port(*value) : std::nullopt;
        if (port) {
            target = *port;
        } else {
            valueReplaced(name, text, std::to_string(target));
        }
    };
    auto readSection = [&](const Section& section) {
        if (section.read) {
            section.read(reader);
        }
    };

    reader.beginElement("Quorva");

    reader.beginElement("Server");
    // Each server section is read into a copy and assigned only after its closing element. An
    // exception halfway through leaves that section's settings as they were, never half updated.
    ServerConfig server = settings.server;
    reader.readUInt32("AutoSaveInterval", server.AutoSaveInterval);
    reader.readBool("RequestSysTime", server.RequestSysTime);
    reader.endElement();
    settings.server = server;

    reader.beginElement("UDPSender");
    reader.beginElement("Configuration");
    UDPSenderConfig udp = settings.udp;
    reader.readBool("AutoDistribute", udp.AutoDistribute);
    readPort("DestinationPort", udp.DestinationPort);
    // Starts empty and not with the current address, so only text taken from the file is checked,
    // and the default in udp survives when that check fails.
    std::string address;
    reader.readString("DestinationAddress", address);
    if (ConfigValues::isUsableDestination(address)) {
        udp.DestinationAddress = address;
    } else {
        valueReplaced("DestinationAddress", address,
                      udp.DestinationAddress + " (a dotted IPv4 address, not broadcast)");
    }
    reader.endElement();
    reader.endElement();
    settings.udp = udp;

    reader.beginElement("Telnet");
    TelnetConfig telnet = settings.telnet;
    readPort("Port", telnet.Port);
    reader.readUInt32("Timeout", telnet.Timeout);
    reader.endElement();
    settings.telnet = telnet;

    reader.beginElement("Camera");
    reader.beginElement("Configuration");
    // An exception thrown by a component while it reads or applies its section leaves this method
    // and reaches load, which then treats the whole file as damaged.
    readSection(components.camera);
    reader.endElement();
    reader.endElement();

    reader.beginElement("Analyzer");
    reader.beginElement("Configuration");
    readSection(components.analyzer);
    reader.endElement();
    reader.endElement();

    reader.beginElement("Database");
    readSection(components.database);
    reader.endElement();

    reader.beginElement("PolygonDivider");
    reader.beginElement("Configuration");
    readSection(components.divider);
    reader.endElement();
    reader.endElement();

    reader.beginElement("Logging");
    bool logToConsole = settings.logToConsole;
    reader.readBool("LogToConsole", logToConsole);
    reader.endElement();
    settings.logToConsole = logToConsole;

    reader.endElement();
}

void ConfigFile::valueReplaced(std::string_view element, const std::string& text,
                               const std::string& used) const
{
    // Remembered for load, which keeps a copy of the file once reading has finished.
    m_valuesReplaced = true;
    m_logger.warning("Invalid " + std::string(element) + " '" +
                     quorva::logging::LogText::cut(text) + "' in " + m_file.filename().string() +
                     ", using " + used + ".");
}

void ConfigFile::removeStaleTemporaries() const
{
    // A bare file name has an empty parent path, which cannot be iterated, so the current
    // directory is named explicitly.
    std::error_code error;
    const std::filesystem::path folder =
        m_file.has_parent_path() ? m_file.parent_path() : std::filesystem::path(".");
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return;
    }
    for (const auto& entry : entries) {
        // Rebuilt from the parent path of m_file so both paths have the same form: for a bare
        // config.xml the iterator yields "./name", but the candidate must be "name".
        const std::filesystem::path candidate = m_file.parent_path() / entry.path().filename();
        if (!AtomicFile::isTemporaryOf(m_file, candidate)) {
            continue;
        }
        // A file that cannot be removed is passed over without a log entry, and the load goes on.
        std::error_code removeError;
        if (std::filesystem::remove(entry.path(), removeError)) {
            m_logger.fine("Removed " + entry.path().filename().string() +
                          ", left by an interrupted save.");
        }
    }
}

bool ConfigFile::load(Settings& settings, const Components& components) const
{
    removeStaleTemporaries();
    std::error_code error;
    // An error while checking also yields false, so a file whose existence cannot be determined is
    // handled as a missing one.
    if (!std::filesystem::exists(m_file, error)) {
        m_logger.fatal("Couldn't load configuration. " + m_file.filename().string() +
                       " is missing.");
        m_logger.warning("Using default configuration.");
        m_unreadableInPlace.store(false);
        return false;
    }
    // Cleared for each load, so a replacement in an earlier load does not cause another copy.
    m_valuesReplaced = false;
    try {
        // Numbers the reader itself rejects are routed to the same function as bad ports and
        // addresses, so they also lead to a kept copy.
        XmlReader reader;
        reader.setInvalidNumberHandler(
            [this](std::string_view element, const std::string& text, const std::string& kept) {
                valueReplaced(element, text, kept);
            });
        reader.load(m_file);
        read(reader, settings, components);
        m_logger.fine("Config loaded.");
        m_unreadableInPlace.store(false);
    } catch (const std::exception& e) {
        m_logger.fatal("Couldn't load configuration. " + m_file.filename().string() +
                       " is damaged: " + e.what());
        keepAside();
        m_logger.warning("Using default configuration.");
        return false;
    }
    // Reached only after a complete read; a damaged file has already been moved aside as a whole.
    if (m_valuesReplaced) {
        keepCopyAside();
    }
    return true;
}

void ConfigFile::keepCopyAside() const
{
    // The next save writes the values used; the user's file stays to be looked at.
    std::error_code error;
    // Copies instead of renaming because the file is still usable and must stay in place for the
    // next load. An earlier kept file is overwritten.
    const std::filesystem::path aside = keptAsidePath();
    std::filesystem::copy_file(m_file, aside, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
        // Blocks saving although the file was readable, since a save would destroy the only record
        // of the rejected values.
        m_unreadableInPlace.store(true);
        m_logger.warning("Couldn't keep the configuration file as read as " + aside.string() +
                         ": " + error.message() + ".");
    } else {
        m_logger.warning("The configuration file as read was kept as " + aside.string() + ".");
    }
}

void ConfigFile::keepAside() const
{
    std::error_code error;
    // With no file left there is nothing to protect, so saving stays allowed.
    if (!std::filesystem::exists(m_file, error)) {
        return;
    }
    const std::filesystem::path aside = keptAsidePath();
    std::filesystem::rename(m_file, aside, error);
    if (error) {
        m_unreadableInPlace.store(true);
        m_logger.warning("Couldn't keep the unreadable configuration file as " + aside.string() +
                         ": " + error.message() + ".");
    } else {
        m_logger.warning("The unreadable configuration file was kept as " + aside.string() + ".");
    }
}

std::string ConfigFile::toText(const Settings& settings, const Components& components)
{
    XmlWriter writer;
    write(writer, settings, components);
    return writer.fileText();
}

bool ConfigFile::save(const Settings& settings, const Components& components) const
{
    // The flag alone is not enough to refuse: the file is looked for again on each save, so saving
    // resumes without a restart once it has been moved away.
    if (m_unreadableInPlace.load()) {
        std::error_code error;
        if (std::filesystem::exists(m_file, error)) {
            m_logger.warning("Configuration not saved: " + m_file.string() +
                             " could not be read and was not kept aside.");
            return false;
        }
        m_unreadableInPlace.store(false); // someone moved it away meanwhile
    }
    try {
        // Held while the component writers run, so a writer must not call save on this object; the
        // mutex is not recursive and the call would deadlock.
        std::lock_guard<std::mutex> saving(m_saveMutex);
        XmlWriter::saveStreamed(m_file,
                                [&](XmlWriter& writer) { write(writer, settings, components); });
        m_logger.info("Config saved.");
        return true;
    } catch (const std::exception& e) {
        m_logger.warning(std::string("Couldn't save configuration. ") + e.what());
        return false;
    }
}

} // namespace quorva::com::server
