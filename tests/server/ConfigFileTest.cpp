/*
 * Tests how the configuration goes to an XML file and back, and what becomes of that file when
 * reading or writing fails. Each test works in its own folder: it produces a document with toText
 * or save, often damages its text, loads it again, and then compares the settings, the log entries
 * and the files left in the folder. The component sections are small callbacks bound to integers
 * of the fixture, so a test can see whether a section was read by looking at its integer.
 */
#include "server/ConfigFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/LogRecorder.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"
#include "vision/logging/Logging.h"

namespace {

using quorva::com::server::ConfigFile;
namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    // The stream is closed on return, so a load that follows sees the whole text.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh folder per test, and stand-in component sections that carry one value each.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart, and the test name
        // does so for tests within one program.
        m_dir = fs::temp_directory_path() /
                ("quorva_config_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted earlier run may have left under the same name; the tests that
        // check for absent files or count them need an empty folder.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The sections refer to the fixture's integers, so setting an integer changes what the
        // next save writes, and a load changes the integer.
        m_components.camera = section("Gain", m_camera);
        m_components.analyzer = section("MinPolygonSize", m_analyzer);
        m_components.database = section("TemplateCount", m_database);
        m_components.divider = section("MaxCutLength", m_divider);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Builds a section whose document content is one integer element. The callbacks hold a
    // reference to the value and the bare name pointer, so both must outlive the section; the
    // callers pass members and string literals.
    static ConfigFile::Section section(const char* name, std::int32_t& value)
    {
        ConfigFile::Section s;
        s.write = [name, &value](quorva::io::serialization::XmlWriter& w) {
            w.writeInt32(name, value);
        };
        s.read = [name, &value](quorva::io::serialization::XmlReader& r) {
            // A reader that returns without setting v shows up as -1 instead of as the old value.
            // If it throws, the assignment below is skipped and the value stays as it was.
            std::int32_t v = -1;
            r.readInt32(name, v);
            value = v;
        };
        return s;
    }

    // Gives a new object on every call, so a test that saves through one and loads through another
    // carries nothing over but the file. Tests in which a load must affect a later save keep one
    // object instead.
    ConfigFile file()
    {
        return ConfigFile(m_dir / "config.xml",
                          quorva::logging::Logging::singleton().getLogger("Server"));
    }

    fs::path m_dir;
    ConfigFile::Components m_components;
    // The starting values double as the defaults expected in the documents below, for instance
    // Gain 3.
    std::int32_t m_camera = 3, m_analyzer = 1550, m_database = 0, m_divider = 53687091;
};

TEST_F(ConfigFileTest, WrittenByOneRunReadByTheNext)
{
    ConfigFile::Settings written;
    // Every setting assigned here differs from its default, so a field that is dropped on the way
    // out or in would come back as the default and fail its check.
    written.server.AutoSaveInterval = 0;
    written.server.RequestSysTime = false;
    written.udp.AutoDistribute = true;
    written.udp.DestinationAddress = "10.1.2.3";
    written.udp.DestinationPort = 6000;
    written.telnet.Port = 2001;
    written.telnet.Timeout = 30;
    written.logToConsole = false;
    m_camera = 9;
    m_database = 2;
    quorva::test::LogRecorder log;
    ASSERT_TRUE(file().save(written, m_components));
    EXPECT_TRUE(log.contains("Config saved."));

    // Wipes the live values, so the 9 and the 2 expected below can only come from the file.
    m_camera = m_database = 0;
    ConfigFile::Settings read;
    ASSERT_TRUE(file().load(read, m_components));
    EXPECT_TRUE(log.contains("Config loaded."));
    EXPECT_EQ(read.server.AutoSaveInterval, 0u);
    EXPECT_FALSE(read.server.RequestSysTime);
    EXPECT_TRUE(read.udp.AutoDistribute);
    EXPECT_EQ(read.udp.DestinationAddress, "10.1.2.3");
    EXPECT_EQ(read.udp.DestinationPort, 6000);
    EXPECT_EQ(read.telnet.Port, 2001);
    EXPECT_EQ(read.telnet.Timeout, 30u);
    EXPECT_FALSE(read.logToConsole);
    EXPECT_EQ(m_camera, 9);
    EXPECT_EQ(m_database, 2);
    // Saving what was read gives the same document.
    EXPECT_EQ(ConfigFile::toText(read, m_components), readFile(m_dir / "config.xml"));
}

TEST_F(ConfigFileTest, DocumentHasTheSectionsInOrder)
{
    const std::string text = ConfigFile::toText(ConfigFile::Settings{}, m_components);
    std::size_t at = 0;
    // The patterns with a value end in the next '<', which pins the whole value:
    // "<AutoSaveInterval>3<" does not match an interval of 30.
    for (const char* element : {"<Data>",
                                "<Quorva>",
                                "<Server>",
                                "<AutoSaveInterval>3<",
                                "<RequestSysTime>1<",
                                "<UDPSender>",
                                "<Configuration>",
                                "<AutoDistribute>0<",
                                "<DestinationPort>7455<",
                                "<DestinationAddress>127.0.0.1<",
                                "<Telnet>",
                                "<Port>9999<",
                                "<Timeout>0<",
                                "<Camera>",
                                "<Configuration>",
                                "<Gain>3<",
                                "<Analyzer>",
                                "<Configuration>",
                                "<MinPolygonSize>",
                                "<Database>",
                                "<TemplateCount>",
                                "<PolygonDivider>",
                                "<Configuration>",
                                "<MaxCutLength>",
                                "<Logging>",
                                "<LogToConsole>1<"}) {
        SCOPED_TRACE(element);
        const std::size_t next = text.find(element, at);
        ASSERT_NE(next, std::string::npos);
        // The next search starts one character past the start of this match. That enforces the
        // order and makes each repeated "<Configuration>" match a later section instead of the
        // same one again.
        at = next + 1;
    }
}

TEST_F(ConfigFileTest, MissingFileKeepsDefaultsAndCreatesNoBadFile)
{
    quorva::test::LogRecorder log;
    ConfigFile::Settings settings;
    EXPECT_FALSE(file().load(settings, m_components));
    EXPECT_TRUE(log.contains("Couldn't load configuration. config.xml is missing."));
    EXPECT_TRUE(log.contains("Using default configuration."));
    EXPECT_EQ(settings.telnet.Port, 9999);
    // With no file to read there is nothing to keep aside, so a missing file must not be treated
    // like a damaged one.
    EXPECT_FALSE(fs::exists(m_dir / "config.xml.bad"));
}

TEST_F(ConfigFileTest, DamagedFileIsKeptAsideBeforeAnySave)
{
    // Cut off inside a tag, as a write that stopped halfway would leave it.
    const std::string damaged = "<?xml version=\"1.0\"?><Data><Quorva><Server><AutoSa";
    writeFile(m_dir / "config.xml", damaged);
    quorva::test::LogRecorder log;
    ConfigFile::Settings settings;
    EXPECT_FALSE(file().load(settings, m_components));
    EXPECT_TRUE(log.contains("config.xml.bad"));
    EXPECT_EQ(readFile(m_dir / "config.xml.bad"), damaged);
    ASSERT_TRUE(file().save(settings, m_components));
    // The save writes a new config.xml and must leave the kept copy alone, since that copy is now
    // the only place with the user's text.
    EXPECT_EQ(readFile(m_dir / "config.xml.bad"), damaged);
}

TEST_F(ConfigFileTest, UnreadableFileThatCannotBeKeptAsideIsNeverOverwritten)
{
    const std::string damaged = "<Data><Quorva><Ser";
    writeFile(m_dir / "config.xml", damaged);
    // A folder of that name with something in it makes the move aside fail.
    fs::create_directory(m_dir / "config.xml.bad");
    writeFile(m_dir / "config.xml.bad" / "keep", "x");

    // One object does both the load and the save, so the save can take the failed load into
    // account. With no copy kept aside, config.xml is the only one, and the save has to refuse.
    const ConfigFile configFile = file();
    quorva::test::LogRecorder log;
    ConfigFile::Settings settings;
    EXPECT_FALSE(configFile.load(settings, m_components));
    EXPECT_FALSE(configFile.save(settings, m_components));
    EXPECT_EQ(readFile(m_dir / "config.xml"), damaged);
    EXPECT_TRUE(log.contains("Configuration not saved"));

    // Once the user has moved the file away, saving works again.
    fs::rename(m_dir / "config.xml", m_dir / "config.xml.old");
    // The same object saves again although the blocking folder is still there: with config.xml
    // gone there is nothing left to lose.
    EXPECT_TRUE(configFile.save(settings, m_components));
    EXPECT_TRUE(fs::exists(m_dir / "config.xml"));
}

TEST_F(ConfigFileTest, SectionsBeforeAFailureStayApplied)
{
    ConfigFile::Settings written;
    written.server.AutoSaveInterval = 7;
    written.udp.DestinationPort = 5555;
    std::string text = ConfigFile::toText(written, m_components);
    // Timeout before Port: the Telnet section fails, and everything after it keeps defaults.
    const std::size_t begin = text.find("<Telnet>");
    // The replacement stops before the closing tag, which stays in the text, so the document
    // remains well formed and only the order of the elements in the section is wrong.
    const std::size_t end = text.find("</Telnet>");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    text.replace(begin, end - begin, "<Telnet><Timeout>0</Timeout><Port>9999</Port>");
    writeFile(m_dir / "config.xml", text);

    // The text was made while Gain was 3. If 42 is still there after the load, the Camera section,
    // which follows Telnet, was not read.
    m_camera = 42;
    ConfigFile::Settings settings;
    settings.logToConsole = true;
    EXPECT_FALSE(file().load(settings, m_components));
    // These two come from the sections ahead of Telnet. They stay applied even though load reports
    // failure, so a false result does not mean the settings are untouched.
    EXPECT_EQ(settings.server.AutoSaveInterval, 7u);
    EXPECT_EQ(settings.udp.DestinationPort, 5555);
    EXPECT_EQ(settings.telnet.Port, 9999);
    EXPECT_EQ(m_camera, 42);
}

TEST_F(ConfigFileTest, InvalidValuesWarnAndKeepDefaults)
{
    struct Row {
        const char* element;
        const char* bad;
    };
    // Each row swaps one default element for a bad one: ports just outside 1 to 65535 or well
    // beyond it, a number with trailing letters, an octet above 255 and the broadcast address. The
    // leading '<' keeps "<Port>" from matching inside "<DestinationPort>".
    const Row rows[] = {{"<DestinationPort>7455<", "<DestinationPort>70000<"},
                        {"<DestinationPort>7455<", "<DestinationPort>0<"},
                        {"<DestinationPort>7455<", "<DestinationPort>12ab<"},
                        {"<DestinationAddress>127.0.0.1<", "<DestinationAddress>300.1.1.1<"},
                        {"<DestinationAddress>127.0.0.1<", "<DestinationAddress>255.255.255.255<"},
                        {"<Port>9999<", "<Port>-3<"},
                        {"<Port>9999<", "<Port>65536<"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bad);
        std::string text = ConfigFile::toText(ConfigFile::Settings{}, m_components);
        const std::size_t at = text.find(row.element);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(row.element), row.bad);
        writeFile(m_dir / "config.xml", text);
        quorva::test::LogRecorder log;
        ConfigFile::Settings settings;
        // A bad value is not a failed load: the result is true, and only the element concerned
        // falls back to its default.
        EXPECT_TRUE(file().load(settings, m_components));
        EXPECT_EQ(settings.udp.DestinationPort, 7455);
        EXPECT_EQ(settings.udp.DestinationAddress, "127.0.0.1");
        EXPECT_EQ(settings.telnet.Port, 9999);
        bool warned = false;
        // Both the level and the text must match in the same entry; a message at another level
        // does not count as the warning.
        for (const auto& e : log.entries()) {
            warned = warned || (e.level == quorva::logging::WARNING &&
                                e.text.find("Invalid") != std::string::npos);
        }
        EXPECT_TRUE(warned);
    }
}

// Values that do not parse or do not fit, each in the reader the real section uses: a WARNING
// names the element, the text and the default used; the file as read is kept aside before the
// first save writes the defaults over it.
TEST_F(ConfigFileTest, HostileValuesWarnKeepTheirDefaultAndTheFileAside)
{
    std::uint8_t gain = 3;
    std::int32_t minPolygonSize = 1550;
    std::int32_t maxCutLength = 53687091;
    // Starts from the fixture's sections and replaces three of them with typed ones; the database
    // section still uses the plain integer.
    ConfigFile::Components typed = m_components;
    typed.camera.write = [&](quorva::io::serialization::XmlWriter& w) {
        w.writeUInt8("Gain", gain);
    };
    typed.camera.read = [&](quorva::io::serialization::XmlReader& r) { r.readUInt8("Gain", gain); };
    typed.analyzer.write = [&](quorva::io::serialization::XmlWriter& w) {
        // The last argument is the number of fraction bits: 1550 / 2^15 gives the 0.047302 that
        // the warning has to quote.
        w.writeFixed("MinPolygonSize", minPolygonSize, 15);
    };
    typed.analyzer.read = [&](quorva::io::serialization::XmlReader& r) {
        r.readFixed("MinPolygonSize", minPolygonSize, 15);
    };
    typed.divider.write = [&](quorva::io::serialization::XmlWriter& w) {
        // Here with 30 fraction bits: 53687091 / 2^30 is 0.050000 to six places.
        w.writeFixed("MaxCutLength", maxCutLength, 30);
    };
    typed.divider.read = [&](quorva::io::serialization::XmlReader& r) {
        r.readFixed("MaxCutLength", maxCutLength, 30);
    };
    const std::string good = ConfigFile::toText(ConfigFile::Settings{}, typed);

    struct Row {
        const char* element;
        const char* hostile;
        const char* used;
    };
    // Each value fails in its own way: no number at all, a negative for an unsigned field, 2^32
    // for 32 bits, 300 for 8 bits, and floating-point texts that are too large or not finite. The
    // last column is the default as the warning prints it.
    const Row rows[] = {
        {"AutoSaveInterval", "abc", "3"},        {"AutoSaveInterval", "-1", "3"},
        {"Timeout", "4294967296", "0"},          {"Gain", "300", "3"},
        {"MinPolygonSize", "1e300", "0.047302"}, {"MaxCutLength", "nan", "0.050000"},
        {"MaxCutLength", "-inf", "0.050000"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.element) + " '" + row.hostile + "'");
        const std::string open = std::string("<") + row.element + ">";
        const std::size_t at = good.find(open);
        ASSERT_NE(at, std::string::npos);
        // Finds the '<' of the closing tag, so the replacement covers the opening tag and the old
        // value. For Gain, "<Gain>3" becomes "<Gain>300" and "</Gain>" stays.
        const std::size_t end = good.find('<', at + open.size());
        std::string text = good;
        text.replace(at, end - at, open + row.hostile);
        writeFile(m_dir / "config.xml", text);
        // The row before left its own copy here; without the removal the comparison below could
        // see the wrong text.
        fs::remove(m_dir / "config.xml.bad");

        quorva::test::LogRecorder log;
        ConfigFile::Settings settings;
        const ConfigFile config = file();
        EXPECT_TRUE(config.load(settings, typed));
        EXPECT_TRUE(log.contains(std::string("Invalid ") + row.element + " '" + row.hostile +
                                 "' in config.xml, using " + row.used + "."));
        // All defaults are checked for every row, which also shows that a bad element does not
        // disturb its neighbours. The three locals live across rows, so a wrong value would carry
        // over into the next.
        EXPECT_EQ(settings.server.AutoSaveInterval, 3u);
        EXPECT_EQ(settings.telnet.Timeout, 0u);
        EXPECT_EQ(gain, 3);
        EXPECT_EQ(minPolygonSize, 1550);
        EXPECT_EQ(maxCutLength, 53687091);
        EXPECT_EQ(readFile(m_dir / "config.xml.bad"), text);

        ASSERT_TRUE(config.save(settings, typed));
        // Since every value fell back to its default, the saved document equals the undamaged one,
        // and the hostile text survives only in the kept copy.
        EXPECT_EQ(readFile(m_dir / "config.xml"), good);
        EXPECT_EQ(readFile(m_dir / "config.xml.bad"), text) << "the kept file stays";
    }
}

TEST_F(ConfigFileTest, CleanFileIsNotKeptAside)
{
    ASSERT_TRUE(file().save(ConfigFile::Settings{}, m_components));
    ConfigFile::Settings settings;
    EXPECT_TRUE(file().load(settings, m_components));
    EXPECT_FALSE(fs::exists(m_dir / "config.xml.bad"));
}

TEST_F(ConfigFileTest, StaleTemporariesOfInterruptedSavesAreRemovedAtLoad)
{
    // Leaves a valid config.xml, so the load below succeeds and the clean-up is seen on the normal
    // path.
    ASSERT_TRUE(file().save(ConfigFile::Settings{}, m_components));
    // The names to remove have exactly six characters after "config.xml.tmp-". The names to keep
    // miss that pattern: seven characters, none, another file's stem, or the .bad copy.
    const std::vector<std::string> stale = {"config.xml.tmp-a1B2c3", "config.xml.tmp-XXXXXX"};
    const std::vector<std::string> kept = {"config.xml.tmp-toolong", "other.xml.tmp-a1B2c3",
                                           "config.xml.bad", "config.xml.tmp-"};
    for (const auto& name : stale) {
        writeFile(m_dir / name, "<Data><Quorva>");
    }
    for (const auto& name : kept) {
        writeFile(m_dir / name, "x");
    }
    ConfigFile::Settings settings;
    EXPECT_TRUE(file().load(settings, m_components));
    for (const auto& name : stale) {
        EXPECT_FALSE(fs::exists(m_dir / name)) << name;
    }
    for (const auto& name : kept) {
        EXPECT_TRUE(fs::exists(m_dir / name)) << name;
    }
    EXPECT_TRUE(fs::exists(m_dir / "config.xml"));
}

TEST_F(ConfigFileTest, FailedSaveLeavesThePreviousFile)
{
    ConfigFile::Settings settings;
    ASSERT_TRUE(file().save(settings, m_components));
    const std::string before = readFile(m_dir / "config.xml");

    ConfigFile::Components failing = m_components;
    // Throws after it has written an element, so the save fails with the document half built
    // rather than before it began.
    failing.database.write = [](quorva::io::serialization::XmlWriter& w) {
        w.writeInt32("TemplateCount", 1);
        throw std::runtime_error("disk gone");
    };
    quorva::test::LogRecorder log;
    // Makes the new document differ from the old one, so a write that got through would show in
    // the comparison with the earlier text.
    settings.telnet.Port = 1234;
    EXPECT_FALSE(file().save(settings, failing));
    EXPECT_TRUE(log.contains("Couldn't save configuration. disk gone"));
    EXPECT_FALSE(log.contains("Config saved."));
    EXPECT_EQ(readFile(m_dir / "config.xml"), before);
    std::size_t files = 0;
    // Counts what is in the folder: one file means that the failed save left no temporary beside
    // config.xml.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir)) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(ConfigFileTest, SaveIntoAMissingFolderFailsWithoutThrowing)
{
    // Neither parent folder exists, so the file cannot be created. The failure must come back as
    // false with a log entry, in the same form as an exception from a section.
    ConfigFile missing(m_dir / "no" / "such" / "config.xml",
                       quorva::logging::Logging::singleton().getLogger("Server"));
    quorva::test::LogRecorder log;
    EXPECT_FALSE(missing.save(ConfigFile::Settings{}, m_components));
    EXPECT_TRUE(log.contains("Couldn't save configuration. Couldn't save file."));
}

} // namespace
