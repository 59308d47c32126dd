/*
 * Searches the unmatched outlines of a frame for short chords and rebuilds each of those objects
 * as one or more pieces in the same frame. onBreakupEvent lets findCuts record the chords in
 * frame.Cuts, split divides a list of vertex indices along them, and makeObject turns each final
 * list into a frame object. split and makeObject read m_scratch, a copy of the object being
 * divided, so it must be set together with m_currentObject and m_outputSlot before each top-level
 * split. A disabled divider, or a frame already re-analysed, goes straight to the
 * FrameProcessedEvent listeners.
 */
#include "vision/breakup/PolygonDivider.h"

#include <algorithm>

#include "vision/analysis/Frame.h"
#include "vision/analysis/Limits.h"
#include "vision/database/Matchings.h"
#include "vision/logging/Logging.h"
#include "vision/util/FixedPoint.h"

namespace quorva::breakup {

namespace {

// Works on x and y separately, so that a carry out of the low x half cannot spill into y.
std::int32_t addPoints(std::int32_t a, std::int32_t b)
{
    return util::packPoint(util::truncInt16(std::int32_t{util::pointX(a)} + util::pointX(b)),
                           util::truncInt16(std::int32_t{util::pointY(a)} + util::pointY(b)));
}

std::int32_t subtractPoints(std::int32_t a, std::int32_t b)
{
    return util::packPoint(util::truncInt16(std::int32_t{util::pointX(a)} - util::pointX(b)),
                           util::truncInt16(std::int32_t{util::pointY(a)} - util::pointY(b)));
}

// Position of value in the list, or -1.
std::int32_t positionOf(const std::vector<std::int32_t>& list, std::int32_t value)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == value) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

} // namespace

PolygonDivider::PolygonDivider()
    : m_logger(logging::Logging::singleton().getLogger("Polygon Divider"))
{
}

void PolygonDivider::setConfig(const BreakupConfig& config)
{
    {
        std::lock_guard<std::mutex> guard(m_configMutex);
        m_config = config;
    }
    // Logged after the lock is released, so that logging cannot hold up getConfig on the capture
    // thread.
    m_logger.info("Config changed.");
}

BreakupConfig PolygonDivider::getConfig() const
{
    std::lock_guard<std::mutex> guard(m_configMutex);
    return m_config;
}

void PolygonDivider::onBreakupEvent(const database::BreakupEvent& event)
{
    // One copy serves the whole frame; a concurrent setConfig takes effect with the next one.
    const BreakupConfig config = getConfig();
    analysis::Frame& frame = *event.frame;
    if (!config.Enabled || frame.ReAnalyzed) {
        util::Observable<FrameProcessedEvent>::notifyListeners(
            FrameProcessedEvent{this, event.originalImage, event.binarizedImage, event.frame,
                                event.matchings, event.overrideCounter});
        return;
    }

    m_stopwatch.start();
    const database::Matchings& matchings = *event.matchings;
    const std::int16_t cuts = findCuts(frame, matchings, config.MaxCutLength);
    if (cuts > 0) {
        // The bound is fixed before any piece is appended, because appended pieces have no entry
        // in matchings and must not be split again.
        const std::int16_t count = std::min<std::int16_t>(matchings.count, frame.ObjectCount);
        for (std::int16_t j = 0; j < count && frame.ObjectCount < analysis::MaxObjects; ++j) {
            if (matchings.Matching[static_cast<std::size_t>(j)].TemplateID != -1) {
                continue;
            }
            const analysis::FrameObject& object = frame.Objects[static_cast<std::size_t>(j)];
            if (object.Polygon.count < 2 || object.Polygon.points == nullptr) {
                continue; // nothing to rebuild from
            }
            // The first piece is written into slot j over the source object, so the remaining
            // pieces have to be built from a copy.
            m_scratch = object;
            m_currentObject = j;
            m_outputSlot = j;
            // The closing point repeats the first and is left out: an outline with count 5 gives
            // the indices 0 to 3.
            std::vector<std::int32_t> indices(
                static_cast<std::size_t>(m_scratch.Polygon.count - 1));
            for (std::size_t k = 0; k < indices.size(); ++k) {
                indices[k] = static_cast<std::int32_t>(k);
            }
            split(frame, indices);
        }
        frame.BrokenUp = true;
    }
    frame.Cuts.ElapsedTime = m_stopwatch.elapsedMicros();

    util::Observable<ReAnalyzeEvent>::notifyListeners(ReAnalyzeEvent{
        this, event.originalImage, event.binarizedImage, event.frame, event.overrideCounter});
}

std::int16_t PolygonDivider::findCuts(analysis::Frame& frame, const database::Matchings& matchings,
                                      std::int32_t maxCutLength)
{
    // Chords are compared in Q28 against the Q30 limit.
    const std::int64_t limit = maxCutLength >> 2;
    // Counts the cuts of the whole frame, not of one outline, so early objects can use up all the
    // slots.
    std::int16_t i = 0;
    const std::int16_t count = std::min<std::int16_t>(matchings.count, frame.ObjectCount);
    for (std::int16_t j = 0; j < count && i < Cuts::MaxCuts; ++j) {
        if (matchings.Matching[static_cast<std::size_t>(j)].TemplateID != -1) {
            continue;
        }
        const analysis::Polygon& outline = frame.Objects[static_cast<std::size_t>(j)].Polygon;
        if (outline.count < 2 || outline.points == nullptr) {
            continue; // a degenerate outline is never cut
        }
        const std::int32_t b = outline.count - 1; // distinct points; the last repeats the first
        // No d exceeds b - 1, so e < d stays false in the crossing test until a first cut has been
        // made.
        std::int32_t e = b - 1; // end of the last cut of this object; blocks nothing at first
        for (std::int32_t k = 0; k < b && i < Cuts::MaxCuts; ++k) {
            // The bounds keep at least three outline edges on both sides of a chord. With b = 8
            // and k = 0, l runs over 3, 4 and 5; with fewer than six distinct points the loop is
            // empty.
            for (std::int32_t l = k + 3; l < k + b - 2; ++l) {
                const std::int32_t d = l % b;
                // A wrapped index denotes a pair already examined from its lower end. Skipping it
                // also guarantees Point1Index < Point2Index, which split relies on.
                if (d <= k) {
                    continue;
                }
                // After a cut 2-9, the chord 5-8 lies inside it and passes, while 5-10 is
                // rejected. Only the latest cut is compared.
                if (k <= e && e < d) {
                    continue; // would cross the previous cut
                }
                const std::int32_t pk = outline.points[k];
                const std::int32_t pd = outline.points[d];
                const std::int64_t dx = std::int64_t{util::pointX(pd)} - util::pointX(pk);
                const std::int64_t dy = std::int64_t{util::pointY(pd)} - util::pointY(pk);
                // Differences of Q14 coordinates give Q28 when squared; 64 bits keep the sum from
                // overflowing.
                const std::int64_t length = util::lengthFromSquared(dx * dx + dy * dy, 28);
                if (length < limit) {
                    Cut& cut = frame.Cuts.Cut[static_cast<std::size_t>(i)];
                    cut.Point1 = addPoints(pk, outline.Position);
                    cut.Point1Index = k;
                    cut.Point2 = addPoints(pd, outline.Position);
                    cut.Point2Index = d;
                    cut.ObjectIndex = j;
                    e = d;
                    ++i;
                    break; // at most one cut per start index
                }
            }
        }
    }
    frame.Cuts.Count = i;
    return i;
}

// Both ends of a cut go into both halves: the indices 0 to 7 with a cut 2-6 become 0,1,2,6,7 and
// 2,3,4,5,6. The lists stay in ascending order, so p1 is below p2 whenever both are found.
void PolygonDivider::split(analysis::Frame& frame, const std::vector<std::int32_t>& indices)
{
    const auto n = static_cast<std::int32_t>(indices.size());
    if (frame.ObjectCount < analysis::MaxObjects) {
        for (std::int16_t c = 0; c < frame.Cuts.Count; ++c) {
            const Cut& cut = frame.Cuts.Cut[static_cast<std::size_t>(c)];
            if (cut.ObjectIndex != m_currentObject) {
                continue;
            }
            const std::int32_t p1 = positionOf(indices, cut.Point1Index);
            const std::int32_t p2 = positionOf(indices, cut.Point2Index);
            // Skips a cut whose ends are no longer in the same piece, and one that joins
            // neighbours of this list, such as a cut already applied. Both halves are therefore
            // shorter than the input, which ends the recursion.
            if (p1 < 0 || p2 < 0 || p2 - p1 < 2 || (p1 == 0 && p2 == n - 1)) {
                continue;
            }
            std::vector<std::int32_t> a(indices.begin(), indices.begin() + p1 + 1);
            a.insert(a.end(), indices.begin() + p2, indices.end());
            const std::vector<std::int32_t> b(indices.begin() + p1, indices.begin() + p2 + 1);
            split(frame, a);
            split(frame, b);
            return;
        }
    }
    makeObject(frame, indices);
}

void PolygonDivider::makeObject(analysis::Frame& frame, const std::vector<std::int32_t>& indices)
{
    // Pieces that arrive once the frame is full are dropped.
    if (frame.ObjectCount > analysis::MaxObjects - 1 || indices.empty()) {
        return;
    }
    if (m_outputSlot < 0 || m_outputSlot >= analysis::MaxObjects) {
        return;
    }
    const auto n = static_cast<std::int32_t>(indices.size());
    const analysis::Polygon& source = m_scratch.Polygon;

    analysis::FrameObject& piece = frame.Objects[static_cast<std::size_t>(m_outputSlot)];
    piece.ID = -1;
    piece.Cropped = true;
    piece.Clipped = false;
    piece.FourierDescriptor = analysis::FourierDescriptor{};
    // For the first piece this slot still holds the source object, so the count restarts before
    // contours are appended.
    piece.InnerContourCount = 0;

    analysis::Polygon& outline = piece.Polygon;
    outline.allocate(n + 1);
    for (std::int32_t k = 0; k < n; ++k) {
        outline.points[k] = source.points[indices[static_cast<std::size_t>(k)]];
    }
    outline.points[n] = outline.points[0];
    // The copied points are relative to the source position, and so is the position read after
    // update(). Adding the source position makes it absolute, which has to happen before the
    // contains tests below.
    outline.Position = 0;
    outline.update();
    outline.Position = addPoints(outline.Position, source.Position);

    const std::int32_t inner =
        std::clamp(m_scratch.InnerContourCount, 0, analysis::MaxInnerContours);
    for (std::int32_t k = 0; k < inner && piece.InnerContourCount < analysis::MaxInnerContours;
         ++k) {
        const analysis::Polygon& contour = m_scratch.InnerContours[static_cast<std::size_t>(k)];
        // The contour's position alone decides which piece receives it; the contour itself is not
        // cut.
        const std::int32_t absolute = addPoints(contour.Position, source.Position);
        if (!outline.contains(absolute)) {
            continue;
        }
        analysis::Polygon& copy =
            piece.InnerContours[static_cast<std::size_t>(piece.InnerContourCount)];
        copy = contour;
        // With the source at (100, 50), a contour at (20, 10) is at (120, 60) in the image; in a
        // piece at (110, 55) it is stored as (10, 5).
        copy.Position = subtractPoints(absolute, outline.Position);
        ++piece.InnerContourCount;
    }

    // The first piece reuses the source slot and leaves the count alone, later ones extend it:
    // with slot 1 and four objects, three pieces go to slots 1, 4 and 5, and the count ends at 6.
    if (frame.ObjectCount <= m_outputSlot) {
        frame.ObjectCount = static_cast<std::int16_t>(m_outputSlot + 1);
    }
    m_outputSlot = frame.ObjectCount;
}

} // namespace quorva::breakup
