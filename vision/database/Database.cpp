/*
 * Turns each object of an analyzed frame into a matching: the best template, an error, a
 * confidence, and a world position and rotation. onFrameEvent calls match for one object after
 * another; match asks the comparator for errors, finishMatch places the grip point, and
 * transformPoint converts to world units before the result goes out as a BreakupEvent.
 * Configuration calls may come from other threads, so match holds the configuration mutex for a
 * whole object and takes the comparator mutex inside it, in that order. m_transformAngle is
 * derived from m_transform and has to be recomputed wherever the transform is assigned.
 */
#include "vision/database/Database.h"

#include <algorithm>

#include "vision/Exception.h"
#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameObject.h"
#include "vision/concurrent/Lock.h"
#include "vision/database/comparators/AdvancedComparator.h"
#include "vision/logging/Logging.h"
#include "vision/util/FixedPoint.h"

namespace quorva::database {

namespace {

constexpr std::int16_t MaxError16 = 32767;

// Comparison error (Q30) as the matching's Error: >> 15, saturated at 32767 so that a failed
// comparison (2147483647) never reads as a small error.
std::int16_t matchingError(std::int32_t error)
{
    // The failed value 2147483647 shifts to 65535, which a plain cast to int16 would turn into -1;
    // the cap makes it 32767.
    const std::int32_t scaled = error >> 15;
    return static_cast<std::int16_t>(std::min<std::int32_t>(scaled, MaxError16));
}

// Wraps a 64-bit angle sum into [-pi, pi] as wrapAngle does, first removing whole turns so a
// damaged template rotation cannot overflow or loop for long.
std::int32_t wrapSum(std::int64_t angle)
{
    constexpr std::int64_t turn = util::TwoPiQ15;
    // Sums within four turns go straight to wrapAngle. Beyond that the remainder keeps the sign of
    // the angle and is smaller than one turn: with a turn of 205887, 1000000 becomes 176452, and
    // wrapAngle then brings it to -29435.
    if (angle > 4 * turn || angle < -4 * turn) {
        angle %= turn;
    }
    auto wrapped = static_cast<std::int32_t>(angle);
    util::wrapAngle(wrapped);
    return wrapped;
}

// The overflow flag is sticky: it is set here but never cleared, so one flag covers a chain of
// additions. Two operands can only overflow when they share a sign, which is why the sign of a
// alone picks the limit.
bool addChecked(std::int64_t a, std::int64_t b, std::int64_t& sum, bool& overflow)
{
    if (__builtin_add_overflow(a, b, &sum)) {
        overflow = true;
        sum = (a > 0) ? INT64_MAX : INT64_MIN;
    }
    return !overflow;
}

// (p*X + q*Y + t*2^30) >> 24 saturated to int32; false when saturated.
bool transformAxis(std::int64_t p, std::int64_t q, std::int64_t t, std::int64_t X, std::int64_t Y,
                   std::int32_t& out)
{
    // The products are Q45, and the shift by 24 leaves Q21. With p = 32768 (1.0), q = t = 0 and X
    // = 2^29 (0.5 in Q30), the sum is 2^44 and the result 2^20, which is 0.5 in Q21.
    bool overflow = false;
    std::int64_t px = 0;
    std::int64_t qy = 0;
    std::int64_t sum = 0;
    if (__builtin_mul_overflow(p, X, &px) || __builtin_mul_overflow(q, Y, &qy)) {
        overflow = true;
    } else {
        // t is an int32, so t * 2^30 fits int64.
        addChecked(px, qy, sum, overflow);
        if (!overflow) {
            addChecked(sum, util::shiftLeft(t, 30), sum, overflow);
        }
    }
    if (overflow) {
        // Sign of the exact result decides the side of the saturation.
        const long double exact = static_cast<long double>(p) * X +
                                  static_cast<long double>(q) * Y +
                                  static_cast<long double>(t) * 1073741824.0L;
        out = exact < 0 ? INT32_MIN : INT32_MAX;
        return false;
    }
    // The 64-bit sum can be exact and still exceed int32 after the shift, so this range needs its
    // own check besides the overflow flag.
    const std::int64_t shifted = util::shiftRight(sum, 24);
    if (shifted > INT32_MAX) {
        out = INT32_MAX;
        return false;
    }
    if (shifted < INT32_MIN) {
        out = INT32_MIN;
        return false;
    }
    out = static_cast<std::int32_t>(shifted);
    return true;
}

} // namespace

// Members are initialized in declaration order, so m_entry is set before m_comparator is created
// from it. All template slots are allocated here; later calls only assign into them and move
// m_templateCount.
Database::Database()
    : m_logger(logging::Logging::singleton().getLogger("Database")),
      m_entry(ComparatorFactory::singleton().first()),
      m_comparator(ComparatorFactory::singleton().create(m_entry)),
      m_templates(static_cast<std::size_t>(MaxTemplates))
{
    m_transformAngle = transformAngle(m_transform.CombinedMatrix);
}

// The observable and listener bases are default-constructed instead of copied from other. m_entry
// and m_comparator stay null until copyFrom fills them.
Database::Database(const Database& other)
    : util::Observable<BreakupEvent>(), util::Observable<ComparatorNotificationEvent>(),
      util::Listener<analysis::FrameEvent>(),
      m_logger(logging::Logging::singleton().getLogger("Database")),
      m_templates(static_cast<std::size_t>(MaxTemplates))
{
    copyFrom(other);
}

Database& Database::operator=(const Database& other)
{
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

Database::~Database() = default;

void Database::copyFrom(const Database& other)
{
    // Read the source completely before touching this database, so that a copy never holds two
    // databases' locks at once.
    Transform transform;
    const ComparatorFactory::Implementation* entry = nullptr;
    std::unique_ptr<Comparator> comparator;
    std::int32_t count = 0;
    // Only the slots below the count are copied, since the ones above hold stale data. Cloning and
    // copying finish before this database is locked, so an exception from them leaves it
    // unchanged.
    std::vector<Template> templates;
    {
        concurrent::Lock configLock(other.m_configMutex);
        concurrent::Lock comparatorLock(other.m_comparatorMutex);
        transform = other.m_transform;
        entry = other.m_entry;
        comparator = other.m_comparator->clone();
        count = other.m_templateCount;
        templates.assign(other.m_templates.begin(), other.m_templates.begin() + count);
    }
    concurrent::Lock configLock(m_configMutex);
    concurrent::Lock comparatorLock(m_comparatorMutex);
    m_transform = transform;
    m_transformAngle = transformAngle(m_transform.CombinedMatrix);
    m_entry = entry;
    m_comparator = std::move(comparator);
    for (std::int32_t i = 0; i < count; ++i) {
        m_templates[static_cast<std::size_t>(i)] =
            std::move(templates[static_cast<std::size_t>(i)]);
    }
    m_templateCount = count;
}

void Database::setConfig(const DatabaseConfig& config)
{
    if (config.implementation == nullptr) {
        throw Exception("Unknown comparator.");
    }
    concurrent::Lock configLock(m_configMutex);
    // An entry with the same identifier keeps the current comparator, including parameters set
    // through setComparatorConfig. Only a different identifier replaces it with one that has
    // default parameters.
    if (config.implementation->identifier() != m_entry->identifier()) {
        bool advanced = false;
        {
            concurrent::Lock comparatorLock(m_comparatorMutex);
            // The new comparator is held in a local until it is known to exist, so a failed
            // creation leaves the old comparator, entry and transform in place.
            auto comparator = ComparatorFactory::singleton().create(config.implementation);
            if (!comparator) {
                throw Exception("Unknown comparator.");
            }
            m_comparator = std::move(comparator);
            advanced =
                dynamic_cast<const comparators::AdvancedComparator*>(m_comparator.get()) != nullptr;
        }
        // Published under the configuration mutex, which keeps successive changes in order.
        util::Observable<ComparatorNotificationEvent>::notifyListeners(
            ComparatorNotificationEvent{this, advanced});
    }
    m_entry = config.implementation;
    m_transform = config.transform;
    // match subtracts this cached angle for every object it compares, so it changes together with
    // the matrix, under the same mutex.
    m_transformAngle = transformAngle(m_transform.CombinedMatrix);
    m_logger.info("Config changed.");
}

DatabaseConfig Database::getConfig() const
{
    // Entry and transform are read under one lock, so the caller never gets the entry of one
    // configuration with the transform of another.
    concurrent::Lock configLock(m_configMutex);
    DatabaseConfig config;
    config.implementation = m_entry;
    config.transform = m_transform;
    return config;
}

void Database::setComparatorConfig(const Comparator& parameters)
{
    bool copied = false;
    {
        // The comparator mutex is enough here because the comparator object is changed in place
        // and not replaced. Logging waits until the mutex is released.
        concurrent::Lock comparatorLock(m_comparatorMutex);
        copied = m_comparator->copyParameters(parameters);
    }
    if (copied) {
        m_logger.info("Comparator config changed.");
    } else {
        m_logger.warning("Comparator parameters do not fit the selected comparator; ignored.");
    }
}

std::unique_ptr<Comparator> Database::comparatorCopy() const
{
    concurrent::Lock comparatorLock(m_comparatorMutex);
    return m_comparator->clone();
}

Template Database::getTemplate(std::int32_t id) const
{
    concurrent::Lock configLock(m_configMutex);
    for (std::int32_t i = 0; i < m_templateCount; ++i) {
        if (m_templates[static_cast<std::size_t>(i)].ID == id) {
            return m_templates[static_cast<std::size_t>(i)];
        }
    }
    throw Exception("Invalid template ID.");
}

std::int32_t Database::templateCount() const
{
    concurrent::Lock configLock(m_configMutex);
    return m_templateCount;
}

std::vector<Template> Database::templates() const
{
    concurrent::Lock configLock(m_configMutex);
    return {m_templates.begin(), m_templates.begin() + m_templateCount};
}

void Database::setTemplates(std::span<const Template> templates)
{
    if (templates.size() > static_cast<std::size_t>(MaxTemplates)) {
        throw Exception("Too many templates: at most 32 are allowed.");
    }
    // The whole list is checked before the lock is taken and the first slot written, so a refused
    // list leaves the old templates complete. A negative count is refused with the same message.
    for (const Template& t : templates) {
        if (t.InnerContourCount < 0 || t.InnerContourCount > Template::MaxInnerContours) {
            throw Exception("Too many inner contours in a template: at most 100 are allowed.");
        }
    }
    concurrent::Lock configLock(m_configMutex);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        m_templates[i] = templates[i];
    }
    m_templateCount = static_cast<std::int32_t>(templates.size());
}

bool Database::removeTemplate(std::int32_t index)
{
    concurrent::Lock configLock(m_configMutex);
    if (index < 0 || index >= m_templateCount) {
        return false;
    }
    // Shifts every later slot, including stale ones beyond the count, which does no harm because
    // readers stop at m_templateCount. With three templates and index 1, slot 2 moves to slot 1
    // and the count becomes 2; slot 31 keeps its old content.
    for (std::int32_t i = index; i + 1 < MaxTemplates; ++i) {
        m_templates[static_cast<std::size_t>(i)] = m_templates[static_cast<std::size_t>(i + 1)];
    }
    --m_templateCount;
    return true;
}

void Database::onFrameEvent(const analysis::FrameEvent& event)
{
    m_stopwatch.start();
    analysis::Frame& frame = *event.frame;
    // The object count is limited to the slots that Matchings offers; a negative count gives an
    // empty result, and objects beyond the limit are not matched.
    const std::int16_t count =
        std::clamp<std::int16_t>(frame.ObjectCount, 0, Matchings::MaxMatchings);
    m_matchings.count = count;
    bool inRange = true;
    for (std::int16_t i = 0; i < count; ++i) {
        // match stands left of && so that it runs for every object; the other way round, the first
        // saturated position would stop the matching of all later objects. Each call takes the
        // configuration mutex by itself, so a configuration change can fall between two objects of
        // a frame.
        inRange = match(frame.Objects[static_cast<std::size_t>(i)],
                        m_matchings.Matching[static_cast<std::size_t>(i)]) &&
                  inRange;
    }
    // Read before the listeners are notified, so their work is not counted. A re-analyzed frame
    // adds its time to the earlier pass instead of replacing it.
    const std::int64_t elapsed = m_stopwatch.elapsedMicros();
    if (frame.ReAnalyzed) {
        m_matchings.ElapsedTime += elapsed;
    } else {
        m_matchings.ElapsedTime = elapsed;
    }
    if (!inRange) {
        m_logger.warning("World position outside the range of the transform's result; saturated.");
    }
    util::Observable<BreakupEvent>::notifyListeners(
        BreakupEvent{this, event.originalImage, event.binarizedImage, event.frame, &m_matchings,
                     event.overrideCounter});
}

bool Database::match(const analysis::FrameObject& object, Matching& matching)
{
    concurrent::Lock configLock(m_configMutex);
    // The matching slots are reused from frame to frame, so the result of the previous object has
    // to be cleared first.
    matching.TemplateID = Matching::NoTemplate;
    matching.Error = Matching::NoError;
    matching.Confidence = 0;

    // The coefficient of order 0 is the outline's position in Q15.
    const analysis::PackedComplex centre =
        object.FourierDescriptor.coefficients[static_cast<std::size_t>(analysis::MaxOrder)];
    // The object's centre is the position for anything that ends without a template; finishMatch
    // overwrites it with the grip point after a match.
    bool inRange =
        transformPoint(util::shiftLeft(util::complexReal(centre), 15),
                       util::shiftLeft(util::complexImag(centre), 15), m_transform.CombinedMatrix,
                       matching.PositionX, matching.PositionY);
    matching.Rotation = object.FourierDescriptor.Rotation;
    // A clipped object is not compared with any template. It keeps NoTemplate, NoError, zero
    // confidence, its centre position and the rotation from the descriptor.
    if (object.Clipped) {
        return inRange;
    }
    std::int64_t rotation = object.FourierDescriptor.Rotation;

    if (m_templateCount == 1) {
        const Template& templ = m_templates[0];
        ComparisonResult result;
        {
            concurrent::Lock comparatorLock(m_comparatorMutex);
            m_comparator->compare(result, object, templ);
        }
        // With a single template the error is stored even when the comparison did not match. With
        // several templates, an object that matches none keeps NoError.
        matching.Error = matchingError(result.error);
        if (result.matched) {
            matching.TemplateID = util::truncInt16(templ.ID);
            // There is no runner-up to measure against, so confidence is full for an exact match
            // and 0 for any other.
            matching.Confidence = result.error == 0 ? MaxError16 : 0;
            rotation = finishMatch(object, templ, result.rotationCorrection, matching, inRange);
        }
    } else if (m_templateCount > 1) {
        std::int32_t best = util::Int32Max;
        std::int32_t second = util::Int32Max;
        std::int32_t bestIndex = -1;
        std::int32_t bestCorrection = 0;
        for (std::int32_t i = 0; i < m_templateCount; ++i) {
            ComparisonResult result;
            {
                // Locked per comparison, so setComparatorConfig can take effect between two
                // templates. setConfig cannot replace the comparator meanwhile, because it needs
                // the configuration mutex held here.
                concurrent::Lock comparatorLock(m_comparatorMutex);
                m_comparator->compare(result, object, m_templates[static_cast<std::size_t>(i)]);
            }
            if (!result.matched) {
                continue;
            }
            // Equal errors go to the later template.
            if (result.error <= best) {
                // The former best becomes the runner-up before it is overwritten. Errors 300, 200,
                // 250 end with best 200 and second 250.
                second = best;
                best = result.error;
                bestIndex = i;
                bestCorrection = result.rotationCorrection;
            } else if (result.error <= second) {
                second = result.error;
            }
        }
        if (bestIndex >= 0) {
            const Template& templ = m_templates[static_cast<std::size_t>(bestIndex)];
            matching.Error = matchingError(best);
            matching.TemplateID = util::truncInt16(templ.ID);
            // Two exact matches cannot be told apart, so confidence is 0. This test also keeps
            // zero out of the division below.
            if (second == 0) {
                matching.Confidence = 0;
            } else if (best == 0) {
                // The formula would give exactly 32768 for a zero error, one more than int16 can
                // hold, so this case is set directly.
                matching.Confidence = MaxError16;
            } else {
                // 1 - best/second in Q15; second > best > 0 keeps it below 32768.
                const std::int64_t ratio =
                    util::shiftLeft(std::int64_t{second} - best, 30) / second;
                matching.Confidence = util::truncInt16(util::shiftRight(ratio, 15));
            }
            rotation = finishMatch(object, templ, bestCorrection, matching, inRange);
        }
    }

    // An unmatched object gets its own rotation here, a matched one the sum from finishMatch. The
    // transform's angle is taken off in 64 bits before wrapping.
    matching.Rotation = wrapSum(rotation - m_transformAngle);
    return inRange;
}

// Called by match with the configuration mutex held, which keeps templ and m_transform stable. The
// sum is returned unwrapped because match still has to subtract the transform's angle.
std::int64_t Database::finishMatch(const analysis::FrameObject& object, const Template& templ,
                                   std::int32_t rotationCorrection, Matching& matching,
                                   bool& inRange) const
{
    const std::int64_t objectRotation = object.FourierDescriptor.Rotation;

    // Grip point turned into the object's orientation.
    const std::int32_t sinCos =
        util::fixedSinCos(util::truncInt32(objectRotation + rotationCorrection));
    const std::int64_t s = util::packedSin(sinCos);
    const std::int64_t c = util::packedCos(sinCos);
    const std::int64_t gx = util::pointX(templ.GripPoint);
    const std::int64_t gy = util::pointY(templ.GripPoint);
    // Standard rotation of the grip point; Q15 times Q15 is Q30, and the shift returns to Q15. For
    // grip point (1000, 0) with s = 32767 and c = 0 this gives (0, 999).
    const std::int16_t tx = util::truncInt16(util::shiftRight(gx * c - gy * s, 15));
    const std::int16_t ty = util::truncInt16(util::shiftRight(gx * s + gy * c, 15));

    // Added in 32 bits: near an image edge the sum leaves the int16 range.
    const analysis::PackedComplex centre =
        object.FourierDescriptor.coefficients[static_cast<std::size_t>(analysis::MaxOrder)];
    const std::int32_t px = std::int32_t{util::complexReal(centre)} + tx;
    const std::int32_t py = std::int32_t{util::complexImag(centre)} + ty;
    // transformPoint comes first so that the position is written even when inRange is already
    // false. A saturated centre from match therefore stays reported although the grip point fits.
    inRange = transformPoint(util::shiftLeft(px, 15), util::shiftLeft(py, 15),
                             m_transform.CombinedMatrix, matching.PositionX, matching.PositionY) &&
              inRange;
    return std::int64_t{templ.Rotation} + objectRotation + rotationCorrection;
}

bool Database::transformPoint(std::int64_t X, std::int64_t Y, const Transform::Matrix& matrix,
                              std::int32_t& x, std::int32_t& y)
{
    // Both axes are computed before the results are combined, so x and y are both written even if
    // the first one saturates. The matrix is stored as a, b, c, d, e, f, with the offsets at 4 and
    // 5.
    const bool xOk = transformAxis(matrix[0], matrix[1], matrix[4], X, Y, x);
    const bool yOk = transformAxis(matrix[2], matrix[3], matrix[5], X, Y, y);
    return xOk && yOk;
}

std::int32_t Database::transformAngle(const Transform::Matrix& matrix)
{
    // For a matrix that rotates by +30 degrees, a is the cosine and b the negative sine, so the
    // result is -30 degrees; subtracting it in match adds the 30 degrees to the object's rotation.
    return util::fixedAtan2(matrix[1], matrix[0], 15);
}

} // namespace quorva::database
