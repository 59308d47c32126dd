/*
 * Tests how a client saves its configuration as XML and loads it again. One client is filled with
 * non-default values and written to text, and a second client reads that text back; a listener on
 * either side records the events sent. The other test breaks the text in one place per row and
 * expects the load to throw while the target keeps its defaults and sends no event. The helpers
 * add and consume the root element, so saving and loading have to agree on its name.
 */
#include "client/Client.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/io/serialization/RecordXml.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/XmlReader.h"
#include "vision/io/serialization/XmlWriter.h"

namespace {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;
namespace ser = quorva::io::serialization;

// Keeps the kinds in order of arrival, so a comparison checks order and number as well as values.
// Clients get its address, and the tests remove it again before it goes out of scope.
class Kinds : public quorva::util::Listener<UpdateEvent> {
public:
    void onEvent(const UpdateEvent& event) override { seen.push_back(event.kind); }
    std::vector<std::int32_t> seen;
};

// A client whose copies all differ from the defaults.
void changeEverything(Client& client)
{
    quorva::camera::CameraConfig camera;
    camera.Gain = 7;
    camera.Invert = true;
    client.setCameraConfig(camera);
    quorva::analysis::AnalyzerConfig analyzer;
    // The default is 1550, as the failed-read test checks, so a value lost on the way would be
    // noticed.
    analyzer.MinPolygonSize = 3000;
    analyzer.ROI = {10, 20, 300, 200};
    client.setAnalyzerConfig(analyzer);
    quorva::breakup::BreakupConfig divider;
    divider.Enabled = true;
    divider.MaxCutLength = 67108864; // 1/16 in Q30, exact as text and as float
    client.setBreakupConfig(divider);

    quorva::database::Database templates;
    quorva::database::DatabaseConfig config;
    // The configuration selects the stereo comparator, and the parameters set below are of that
    // same type.
    config.implementation = quorva::database::ComparatorFactory::singleton().find(
        quorva::database::ComparatorFactory::StereoName);
    templates.setConfig(config);
    quorva::database::comparators::StereoComparator stereo;
    stereo.MaxError = 21474836;
    templates.setComparatorConfig(stereo);
    // Two templates make the saved count 2, which the "template count 33" row searches for in the
    // text.
    std::vector<quorva::database::Template> list(2);
    list[0].ID = 1;
    list[1].ID = 2;
    templates.setTemplates(list);
    client.setDatabase(templates);
}

std::string savedConfiguration(Client& client)
{
    ser::XmlWriter writer;
    // writeConfiguration() is called inside an open root element; load() opens the same one before
    // it reads.
    writer.beginElement("Quorva");
    client.writeConfiguration(writer);
    writer.endElement();
    return writer.toString();
}

void load(Client& client, const std::string& text)
{
    ser::XmlReader reader;
    ser::fromString(reader, text.c_str());
    reader.beginElement("Quorva");
    // Throws on bad content, in which case the closing element is not read and the reader is
    // simply discarded.
    client.readConfiguration(reader);
    reader.endElement();
}

TEST(ClientConfigurationXmlTest, SectionsRoundTripAndBothDirectionsNotify)
{
    Client source;
    changeEverything(source);
    // Registered after changeEverything(), so events from the setters are not in the list.
    Kinds written;
    source.addListener(&written);
    const std::string text = savedConfiguration(source);
    source.removeListener(&written);
    EXPECT_EQ(written.seen, (std::vector<std::int32_t>{4, 5, 3, 8}));
    // The fields stand directly inside the sections, unlike the server's file.
    const std::size_t camera = text.find("<Camera>");
    ASSERT_NE(camera, std::string::npos);
    // Searching from camera + 1 skips the "<" of the section's own tag. The next tag must be the
    // first field; a wrapper element in between would be found earlier and make the positions
    // differ.
    EXPECT_EQ(text.find('<', camera + 1), text.find("<Implementation>", camera));

    Client target;
    Kinds read;
    target.addListener(&read);
    load(target, text);
    target.removeListener(&read);
    EXPECT_EQ(read.seen, (std::vector<std::int32_t>{4, 5, 3, 8}));
    EXPECT_EQ(target.cameraConfig(), source.cameraConfig());
    EXPECT_EQ(target.analyzerConfig().MinPolygonSize, 3000);
    EXPECT_EQ(target.analyzerConfig().ROI.Width, 300);
    EXPECT_EQ(target.breakupConfig(), source.breakupConfig());
    EXPECT_EQ(target.databaseConfig().implementation, source.databaseConfig().implementation);
    EXPECT_EQ(target.database.templateCount(), 2);
    // Held in a local so that the object stays alive while the cast pointer below refers to it.
    const auto comparator = target.database.comparatorCopy();
    const auto* stereo =
        dynamic_cast<const quorva::database::comparators::StereoComparator*>(comparator.get());
    // Must be an ASSERT, as the next line dereferences the pointer. A null here means that another
    // comparator type was loaded.
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->MaxError, 21474836);
}

TEST(ClientConfigurationXmlTest, AFailedReadLeavesEveryCopyAndSendsNothing)
{
    Client source;
    changeEverything(source);
    const std::string valid = savedConfiguration(source);

    struct Row {
        const char* name;
        const char* from;
        const char* to;
        const char* message; // start of the exception's text, or null for any
    };
    // Each row alters the first match of its text. Most replace an opening tag together with the
    // start of its value, so "<MaxCutLength>x" puts an x before the digits, and 700 stands for a
    // gain above the 255 a byte can hold.
    const Row rows[] = {
        {"server file layout in Camera", "<Camera>", "<Camera><Configuration/>",
         "Invalid element. Expected: <Implementation>"},
        {"missing divider field", "<MaxCutLength>", "<MaxCutLengthX>", nullptr},
        {"unknown comparator", "Outer contours", "No such comparator", nullptr},
        {"template count 33", "<TemplateCount>2<", "<TemplateCount>33<", nullptr},
        {"unknown camera", "<Implementation>", "<Implementation>x", nullptr},
        {"gain that is no number", "<Gain>7<", "<Gain>seven<", nullptr},
        {"gain beyond its byte", "<Gain>7<", "<Gain>700<", nullptr},
        {"divider length that is no number", "<MaxCutLength>", "<MaxCutLength>x", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = valid;
        const std::size_t at = text.find(row.from);
        // Fails the test if the saved format no longer contains the text to alter, as the row
        // would then test nothing.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(row.from).size(), row.to);

        // A new client for each row, so the checks below compare against untouched defaults.
        Client target;
        Kinds kinds;
        target.addListener(&kinds);
        try {
            load(target, text);
            ADD_FAILURE() << "loaded";
        } catch (const ser::SerializationException& e) {
            // With a null message the exception type alone is checked; an exception of another
            // type is not caught and fails the test.
            if (row.message != nullptr) {
                EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
            }
        }
        target.removeListener(&kinds);
        EXPECT_TRUE(kinds.seen.empty());
        // Camera, analyzer, divider and database are all checked whichever section was broken, so
        // a load that applies some sections before it fails is caught.
        EXPECT_EQ(target.cameraConfig(), quorva::camera::CameraConfig());
        EXPECT_EQ(target.analyzerConfig().MinPolygonSize, 1550);
        EXPECT_FALSE(target.breakupConfig().Enabled);
        EXPECT_EQ(target.database.templateCount(), 0);
    }
}

} // namespace
