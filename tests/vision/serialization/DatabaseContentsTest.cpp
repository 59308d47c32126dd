/*
 * Checks that template database contents survive a trip through bytes and that refused contents
 * leave a database as it was. Each test starts from the same prepared database and ends by
 * comparing against that known state. Contents go from a database through capture and the writer
 * into bytes, then through the reader and applyTo into another database. Refusals are provoked at
 * both stages: in the bytes given to the reader, and in contents built directly and given to
 * applyTo.
 */
#include "vision/io/serialization/DatabaseContents.h"

#include "BodyTestSupport.h"

#include "vision/Exception.h"
#include "vision/database/ComparatorFactory.h"
#include "vision/database/Database.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/io/serialization/SerializationException.h"
#include "vision/io/serialization/TemplateDatabaseBody.h"

using namespace bodytest;
using namespace quorva::io::serialization;
using quorva::database::ComparatorFactory;
using quorva::database::Database;
using quorva::database::Template;
using quorva::database::comparators::AdvancedComparator;
using quorva::database::comparators::StereoComparator;

namespace {

// The ID doubles as the seed of the outline and descriptor, so two templates with different IDs
// differ throughout. The caller keeps `innerCount` within what InnerContours can hold.
Template templateWithId(std::int32_t id, std::int32_t innerCount)
{
    Template t;
    t.ID = id;
    t.Polygon = makePolygon(id, 5);
    t.InnerContourCount = innerCount;
    for (std::int32_t i = 0; i < innerCount; ++i) {
        t.InnerContours[static_cast<std::size_t>(i)] = makePolygon(i, 3);
    }
    t.FourierDescriptor = makeDescriptor(id);
    return t;
}

// A database on the stereo comparator with MaxError 77 and two templates.
void prepare(Database& database)
{
    quorva::database::DatabaseConfig config;
    // The config selects the stereo entry first; the parameters set below are of that same
    // comparator type.
    config.implementation = ComparatorFactory::singleton().find(ComparatorFactory::StereoName);
    config.transform.OffsetX = -12345;
    database.setConfig(config);
    StereoComparator parameters;
    parameters.MaxError = 77;
    database.setComparatorConfig(parameters);
    const std::vector<Template> templates = {templateWithId(1, 0), templateWithId(2, 3)};
    database.setTemplates(templates);
}

// Must mirror the values set in prepare. A failed ASSERT leaves only this helper, not the calling
// test.
void expectPrepared(const Database& database)
{
    const auto config = database.getConfig();
    EXPECT_EQ(config.implementation->name(), ComparatorFactory::StereoName);
    EXPECT_EQ(config.transform.OffsetX, -12345);
    // Keeps the copy alive in a local, because `stereo` points into it.
    const auto comparator = database.comparatorCopy();
    const auto* stereo = dynamic_cast<const StereoComparator*>(comparator.get());
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->MaxError, 77);
    const auto templates = database.templates();
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[0].ID, 1);
    EXPECT_EQ(templates[1].ID, 2);
    EXPECT_EQ(templates[1].InnerContourCount, 3);
}

} // namespace

TEST(DatabaseContents, BodyCarriesADatabaseToAnother)
{
    Database source;
    prepare(source);
    // The bytes are the only link between the two databases, so whatever the target shows has
    // passed through writer and reader.
    const Bytes body = written(
        [&](BinaryWriter& w) { writeTemplateDatabase(w, DatabaseContents::capture(source)); });

    Database target;
    readAll(body, readTemplateDatabase).applyTo(target);
    expectPrepared(target);
}

TEST(DatabaseContents, RefusedBodyLeavesTheDatabaseUntouched)
{
    Database database;
    prepare(database);

    // A body that switches to the advanced comparator and brings new templates, the second of
    // which has too many inner contours: nothing of it may reach the database.
    DatabaseContents incoming;
    incoming.config.implementation =
        ComparatorFactory::singleton().find(ComparatorFactory::AdvancedName);
    incoming.comparator = std::make_unique<AdvancedComparator>();
    // The second template gets two inner contours, giving the count byte patched below a known
    // value to look for.
    incoming.templates = {templateWithId(5, 1), templateWithId(6, 2)};
    Bytes body = written([&](BinaryWriter& w) { writeTemplateDatabase(w, incoming); });
    // The second template starts where a body holding only the first one ends; its
    // InnerContourCount follows ID, grip point, four values, the 5-point outline and a bool.
    const std::size_t head = written([&](BinaryWriter& w) {
                                 DatabaseContents one;
                                 one.config = incoming.config;
                                 one.comparator = std::make_unique<AdvancedComparator>();
                                 one.templates = {templateWithId(5, 1)};
                                 writeTemplateDatabase(w, one);
                             }).size();
    // ID 4, grip point 4, four values 16, polygon head 20, five points of 4 bytes each, bool 1:
    // the count starts 65 bytes after `head`.
    const std::size_t countAt = head + 4 + 4 + 16 + 20 + 5 * 4 + 1;
    // Proves the offset before patching; if the layout changes, the test stops here instead of
    // corrupting some other field.
    ASSERT_EQ(body[countAt], 2);
    // Patches the low byte of a little-endian 32-bit count whose other bytes are zero, so it now
    // reads 101.
    body[countAt] = 101;

    EXPECT_THROW(readAll(body, readTemplateDatabase), SerializationException);
    for (std::size_t cut : {body.size() / 2, std::size_t{10}}) {
        const Bytes shortBody(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
        MemorySource source(shortBody);
        BinaryReader reader(source);
        EXPECT_THROW(readTemplateDatabase(reader), SerializationException);
    }
    expectPrepared(database);
}

// Contents are built in memory here, so the refusals come from applyTo and not from the reader.
// They name the advanced comparator or none, unlike the prepared stereo one, so a config stored
// ahead of a failed check would show in expectPrepared.
TEST(DatabaseContents, ApplyRefusesWhatTheDatabaseCannotHoldBeforeChangingIt)
{
    Database database;
    prepare(database);

    DatabaseContents tooMany;
    tooMany.config.implementation =
        ComparatorFactory::singleton().find(ComparatorFactory::AdvancedName);
    tooMany.templates.assign(33, templateWithId(9, 0));
    EXPECT_THROW(tooMany.applyTo(database), quorva::Exception);

    DatabaseContents badInner;
    badInner.config.implementation = tooMany.config.implementation;
    badInner.templates = {templateWithId(9, 0)};
    // Only the count is raised; the template still has no inner contours filled in.
    badInner.templates[0].InnerContourCount = 101;
    EXPECT_THROW(badInner.applyTo(database), quorva::Exception);

    DatabaseContents noEntry;
    noEntry.config.implementation = nullptr;
    EXPECT_THROW(noEntry.applyTo(database), quorva::Exception);

    expectPrepared(database);
}
