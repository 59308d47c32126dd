/*
 * Lets one thread keep replacing the comparator, its settings and the templates of a database
 * while the test's own thread pushes the same frame through it. Each side does 200 rounds, so
 * unsynchronised access has many chances to show as a null comparator copy, too many matchings or
 * a wrong notification count.
 */
#include "vision/database/Database.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameObject.h"
#include "vision/database/comparators/StereoComparator.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database {
namespace {

using comparators::StereoComparator;

analysis::FrameObject makeObject(std::int16_t shape)
{
    analysis::FrameObject object;
    object.FourierDescriptor.coefficients[analysis::MaxOrder + 1] = util::packComplex(shape, 0);
    return object;
}

Template makeTemplate(std::int32_t id, std::int16_t shape)
{
    Template t;
    t.ID = id;
    t.FourierDescriptor.coefficients[analysis::MaxOrder + 1] = util::packComplex(shape, 0);
    return t;
}

DatabaseConfig configWith(const char* comparator)
{
    DatabaseConfig config;
    config.implementation = ComparatorFactory::singleton().find(comparator);
    return config;
}

class Notifications : public util::Listener<ComparatorNotificationEvent> {
public:
    void onEvent(const ComparatorNotificationEvent&) override { ++count; }
    // Atomic so that no increment is lost, whichever thread raises the event.
    std::atomic<int> count{0};
};

TEST(DatabaseTest, ConfigurationChangesWhileFramesAreMatched)
{
    Database db;
    Notifications notifications;
    db.addListener(&notifications);
    auto frame = std::make_unique<analysis::Frame>();
    frame->ObjectCount = 3;
    for (std::size_t i = 0; i < 3; ++i) {
        // Gives 1000, 1050 and 1100: the outer two equal a template's coefficient, the middle one
        // lies halfway.
        frame->Objects[i] = makeObject(static_cast<std::int16_t>(1000 + 50 * i));
    }
    analysis::FrameEvent event;
    event.frame = frame.get();

    constexpr int Rounds = 200;
    std::thread writer([&db] {
        for (int i = 0; i < Rounds; ++i) {
            db.setConfig(configWith(i % 2 == 0 ? "Outer contours" : "Outer and inner contours"));
            StereoComparator stereo;
            stereo.MaxError = 1000 + i;
            db.setComparatorConfig(stereo);
            // Consecutive sets share one ID: round 5 holds 5 and 6, round 6 holds 6 and 7.
            std::vector<Template> templates{makeTemplate(i, 1000), makeTemplate(i + 1, 1100)};
            db.setTemplates(templates);
            auto copy = db.comparatorCopy();
            ASSERT_NE(copy, nullptr);
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        db.onFrameEvent(event);
        ASSERT_LE(db.matchings().count, 3);
    }
    writer.join();
    EXPECT_EQ(notifications.count, Rounds);
    // The listener is destroyed before the database, which must not keep a pointer to it.
    db.removeListener(&notifications);
}

} // namespace
} // namespace quorva::database
