#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "vision/analysis/FrameObject.h"
#include "vision/breakup/BreakupConfig.h"
#include "vision/breakup/FrameProcessedEvent.h"
#include "vision/breakup/ReAnalyzeEvent.h"
#include "vision/database/BreakupEvent.h"
#include "vision/util/Listener.h"
#include "vision/util/Observable.h"
#include "vision/util/Timer.h"

namespace quorva::analysis {
class Frame;
}
namespace quorva::logging {
class Logger;
}

namespace quorva::breakup {

// Cuts unmatched outlines at narrow necks into separate objects and sends the frame back to the
// analyzer for one recomputation; the last stage of the pipeline, which publishes every frame as
// FrameProcessedEvent. Runs on the capture thread; setConfig may come from any thread.
class PolygonDivider : public util::Observable<ReAnalyzeEvent>,
                       public util::Observable<FrameProcessedEvent>,
                       public util::Listener<database::BreakupEvent> {
public:
    using util::Observable<ReAnalyzeEvent>::addListener;
    using util::Observable<ReAnalyzeEvent>::removeListener;
    using util::Observable<FrameProcessedEvent>::addListener;
    using util::Observable<FrameProcessedEvent>::removeListener;

    PolygonDivider();
    PolygonDivider(const PolygonDivider&) = delete;
    PolygonDivider& operator=(const PolygonDivider&) = delete;

    // Stores the configuration and logs INFO "Config changed.".
    void setConfig(const BreakupConfig& config);
    BreakupConfig getConfig() const;

    // First pass of a frame (enabled, not yet re-analysed): searches cuts in the unmatched
    // outlines, rebuilds every unmatched object from its pieces once any cut exists, and
    // publishes ReAnalyzeEvent. Otherwise publishes FrameProcessedEvent. O(n^2) per unmatched
    // outline of n points.
    void onBreakupEvent(const database::BreakupEvent& event);
    void onEvent(const database::BreakupEvent& event) override { onBreakupEvent(event); }

private:
    // Cuts of the unmatched objects into frame.Cuts; returns their number.
    std::int16_t findCuts(analysis::Frame& frame, const database::Matchings& matchings,
                          std::int32_t maxCutLength);
    // Splits the index list of the scratch outline at the first applicable cut, recursively;
    // a list without one becomes an object.
    void split(analysis::Frame& frame, const std::vector<std::int32_t>& indices);
    void makeObject(analysis::Frame& frame, const std::vector<std::int32_t>& indices);

    logging::Logger& m_logger;
    mutable std::mutex m_configMutex;
    BreakupConfig m_config;

    // Working state of one split, used on the capture thread only.
    analysis::FrameObject m_scratch;
    std::int32_t m_currentObject = -1;
    std::int32_t m_outputSlot = -1;
    util::Timer m_stopwatch;
};

} // namespace quorva::breakup
