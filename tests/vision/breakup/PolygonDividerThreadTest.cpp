/*
 * Changes the configuration of a PolygonDivider from one thread while another sends it frames, and
 * checks that each frame leads to exactly one event. Which of the two events it is depends on the
 * timing, so only their sum is compared with the number of rounds.
 */
#include "vision/breakup/PolygonDivider.h"

#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/util/FixedPoint.h"

namespace quorva::breakup {
namespace {

// The plain counters rely on events being delivered on the thread that calls onBreakupEvent; the
// writer thread only sets configurations.
class Counter : public util::Listener<FrameProcessedEvent>, public util::Listener<ReAnalyzeEvent> {
public:
    void onEvent(const FrameProcessedEvent&) override { ++processed; }
    void onEvent(const ReAnalyzeEvent&) override { ++reAnalyzed; }
    int processed = 0;
    int reAnalyzed = 0;
};

TEST(PolygonDividerThreadTest, ConfigurationChangesWhileFramesPass)
{
    PolygonDivider divider;
    Counter counter;
    divider.addListener(static_cast<util::Listener<FrameProcessedEvent>*>(&counter));
    divider.addListener(static_cast<util::Listener<ReAnalyzeEvent>*>(&counter));

    auto frame = std::make_unique<analysis::Frame>();
    frame->ObjectCount = 1;
    analysis::Polygon outline(5);
    const std::int16_t h = util::toQ14(0.1);
    // The casts are needed because negating a 16-bit value gives an int, which braces do not
    // narrow back. The fifth point repeats the first to close the square.
    const std::int16_t points[5][2] = {
        {static_cast<std::int16_t>(-h), static_cast<std::int16_t>(-h)},
        {h, static_cast<std::int16_t>(-h)},
        {h, h},
        {static_cast<std::int16_t>(-h), h},
        {static_cast<std::int16_t>(-h), static_cast<std::int16_t>(-h)}};
    for (int i = 0; i < 5; ++i) {
        outline.points[i] = util::packPoint(points[i][0], points[i][1]);
    }
    outline.update();
    database::Matchings matchings;
    matchings.count = 1;

    constexpr int Rounds = 300;
    std::thread writer([&divider] {
        for (int i = 0; i < Rounds; ++i) {
            BreakupConfig config;
            // Alternating the switch lets frames meet both settings.
            config.Enabled = i % 2 == 0;
            config.MaxCutLength = 1000 + i;
            divider.setConfig(config);
        }
    });
    for (int i = 0; i < Rounds; ++i) {
        // The divider works on the frame in place, so outline and pass flag are restored before
        // each round.
        frame->Objects[0].Polygon = outline;
        frame->ReAnalyzed = false;
        database::BreakupEvent event;
        event.frame = frame.get();
        event.matchings = &matchings;
        divider.onBreakupEvent(event);
    }
    writer.join();
    EXPECT_EQ(counter.processed + counter.reAnalyzed, Rounds);
    divider.removeListener(static_cast<util::Listener<FrameProcessedEvent>*>(&counter));
    divider.removeListener(static_cast<util::Listener<ReAnalyzeEvent>*>(&counter));
}

} // namespace
} // namespace quorva::breakup
