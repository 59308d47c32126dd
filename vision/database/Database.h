#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vision/analysis/FrameEvent.h"
#include "vision/concurrent/Lock.h"
#include "vision/concurrent/Mutex.h"
#include "vision/database/BreakupEvent.h"
#include "vision/database/Comparator.h"
#include "vision/database/ComparatorNotificationEvent.h"
#include "vision/database/DatabaseConfig.h"
#include "vision/database/Matchings.h"
#include "vision/database/Template.h"
#include "vision/util/Listener.h"
#include "vision/util/Observable.h"
#include "vision/util/Timer.h"

namespace quorva::analysis {
class FrameObject;
}
namespace quorva::logging {
class Logger;
}

namespace quorva::database {

// The learned templates and the matching of every object of a frame against them. Listens to
// the analyzer's FrameEvent, fills the Matchings (template, confidence, rotation and world
// position of the grip point) and publishes a BreakupEvent to the polygon divider. It owns the
// comparator and tells the analyzer whether inner contours are needed.
//
// Locks: the configuration mutex guards the transform, the comparator entry and the templates and
// is taken first; the comparator mutex guards the comparator object and is taken second.
class Database : public util::Observable<BreakupEvent>,
                 public util::Observable<ComparatorNotificationEvent>,
                 public util::Listener<analysis::FrameEvent> {
public:
    static constexpr std::int32_t MaxTemplates = 32;

    using util::Observable<BreakupEvent>::addListener;
    using util::Observable<BreakupEvent>::removeListener;
    using util::Observable<ComparatorNotificationEvent>::addListener;
    using util::Observable<ComparatorNotificationEvent>::removeListener;

    // Identity transform, the first comparator with its default parameters, no templates.
    Database();
    // An independent database with its own logger handle and mutexes: the comparator entry, the
    // transform, the templates and a comparator of the same type with the same parameters; the
    // Matchings are empty.
    Database(const Database& other);
    // Copies the comparator entry (with a comparator of that type and the source's parameters),
    // the transform and the templates.
    Database& operator=(const Database& other);
    ~Database() override;

    // Stores the configuration. A comparator entry with another identifier replaces the
    // comparator by a new one of that entry (default parameters) and publishes a
    // ComparatorNotificationEvent. Logs INFO "Config changed.". Throws quorva::Exception for a
    // null entry, leaving everything unchanged.
    void setConfig(const DatabaseConfig& config);
    DatabaseConfig getConfig() const;

    // The comparator copies the parameters when they belong to a comparator of its type (INFO
    // "Comparator config changed."); parameters of another type are ignored with a WARNING.
    void setComparatorConfig(const Comparator& parameters);
    // A copy of the current comparator with its parameters, taken under the comparator mutex.
    std::unique_ptr<Comparator> comparatorCopy() const;
    // The current comparator object. Its type tells which parameter record it carries. Another
    // thread may replace it through setConfig: callers outside the owning thread hold
    // comparatorMutex() while they use it.
    const Comparator& comparator() const { return *m_comparator; }

    // The first of the templates with that ID; throws quorva::Exception "Invalid template ID.".
    Template getTemplate(std::int32_t id) const;
    // Calls read(const Template&) with the first template of that ID, under the configuration
    // mutex and without copying it (a template holds its outline and 100 inner contours);
    // false, and read not called, when there is none. read must not call into the database.
    template <typename Read> bool visitTemplate(std::int32_t id, Read&& read) const
    {
        concurrent::Lock configLock(m_configMutex);
        for (std::int32_t i = 0; i < m_templateCount; ++i) {
            const Template& templ = m_templates[static_cast<std::size_t>(i)];
            if (templ.ID == id) {
                read(templ);
                return true;
            }
        }
        return false;
    }
    std::int32_t templateCount() const;
    // Copies of the templates in slot order.
    std::vector<Template> templates() const;
    // Replaces the whole template list under the configuration mutex. A list longer than 32 or
    // a template whose InnerContourCount lies outside 0..100 is refused with quorva::Exception
    // before anything changes.
    void setTemplates(std::span<const Template> templates);
    // Removes the template at index, moving the later ones down; false for an index outside the
    // list.
    bool removeTemplate(std::int32_t index);

    // Matches every object of the frame and publishes the BreakupEvent. Capture thread.
    void onFrameEvent(const analysis::FrameEvent& event);
    void onEvent(const analysis::FrameEvent& event) override { onFrameEvent(event); }

    // Matches one object into matching (under the configuration mutex). Returns false when a
    // world position did not fit Q21 and was saturated.
    bool match(const analysis::FrameObject& object, Matching& matching);

    // The matchings of the last frame; written on the capture thread during onFrameEvent.
    const Matchings& matchings() const { return m_matchings; }

    // Image point (X, Y) in Q30 to world (x, y) in Q21 through the matrix:
    // x = (a*X + b*Y + e*2^30) >> 24, y = (c*X + d*Y + f*2^30) >> 24. Values that do not fit
    // saturate at the int32 limits and the result is false. O(1).
    static bool transformPoint(std::int64_t X, std::int64_t Y, const Transform::Matrix& matrix,
                               std::int32_t& x, std::int32_t& y);
    // Angle of the matrix, atan2(b, a) on Q15 floats, in Q15 radians.
    static std::int32_t transformAngle(const Transform::Matrix& matrix);

    concurrent::Mutex& configMutex() const { return m_configMutex; }
    concurrent::Mutex& comparatorMutex() const { return m_comparatorMutex; }

private:
    void copyFrom(const Database& other);
    // Grip point and world position of a match; returns the unwrapped rotation sum.
    std::int64_t finishMatch(const analysis::FrameObject& object, const Template& templ,
                             std::int32_t rotationCorrection, Matching& matching,
                             bool& inRange) const;

    logging::Logger& m_logger;
    mutable concurrent::Mutex m_configMutex;
    mutable concurrent::Mutex m_comparatorMutex;
    Transform m_transform;
    std::int32_t m_transformAngle = 0;
    const ComparatorFactory::Implementation* m_entry = nullptr;
    std::unique_ptr<Comparator> m_comparator;
    std::int32_t m_templateCount = 0;
    std::vector<Template> m_templates; // MaxTemplates slots; those at or beyond the count are stale
    Matchings m_matchings;
    util::Timer m_stopwatch;
};

} // namespace quorva::database
