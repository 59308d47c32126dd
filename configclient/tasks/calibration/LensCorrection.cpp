/*
 * Finds the lens pattern in a frame and turns the measured mark positions into four Q30 correction
 * coefficients, one per image quadrant. A search sorts the marks into one map per quadrant, keyed
 * by distance from the centre mark, so the nearest and farthest mark of an arm are the ends of its
 * map. estimateDistortion chains the steps: search, estimate, conversion with range check, then
 * the undoable command. One mutex guards the maps and the last pattern found, the other the copy
 * of the client's coefficients, because both are used from more than one thread.
 */
#include "configclient/tasks/calibration/LensCorrection.h"

#include <QString>
#include <cmath>
#include <limits>

#include "client/gui/Prompter.h"
#include "configclient/project/commands/ChangeLCParamsCmd.h"
#include "vision/analysis/LensCorrection.h"
#include "vision/analysis/Limits.h"
#include "vision/util/FixedPoint.h"

namespace dolvane::tasks::calibration {

namespace {

// Positions are Q14, so a raw 16384 is 1.0, half the image width.
constexpr double Q14Unit = 0.00006103515625;  // 2^-14
constexpr double Q15Unit = 0.000030517578125; // 2^-15
// The product of two Q14 numbers has 28 fraction bits, so a sum of squared offsets is divided by
// this.
constexpr double Q28 = 268435456.0;
constexpr double Q30 = 1073741824.0;
constexpr double CentreTolerance = 0.0078125;   // 1/128 of half the image width
constexpr double ArmTolerance = 0.174532925199; // 10 degrees
constexpr double Pi = 3.141592653589793;

void showError(const QString& text)
{
    quorva::gui::prompter().critical(nullptr, QStringLiteral("Error"), text);
}

} // namespace

LensCorrection::LensCorrection(quorva::com::client::Client& client,
                               project::ConfigurationChanges& changes)
    : m_client(client), m_changes(changes)
{
    // Loads the coefficients before any event arrives, so coefficients() has the client's values
    // from the start.
    refresh();
    m_client.addListener(this);
}

LensCorrection::~LensCorrection()
{
    // The listener has to leave before the members go, since onEvent writes m_coefficients on the
    // notifying thread.
    m_client.removeListenerAndWait(this);
}

LensCorrection::Coefficients LensCorrection::coefficients() const
{
    // Copies all four values under one lock, so a reader does not get a mix of two configurations.
    std::lock_guard<std::mutex> lock(m_coefficientsMutex);
    return m_coefficients;
}

void LensCorrection::setCoefficients(const Coefficients& value)
{
    std::lock_guard<std::mutex> lock(m_coefficientsMutex);
    m_coefficients = value;
}

void LensCorrection::onEvent(const quorva::com::client::UpdateEvent& event)
{
    if (event.kind == quorva::com::client::UpdateEvent::AnalyzerConfigChanged) {
        refresh();
    }
}

void LensCorrection::refresh()
{
    // The copy is taken under the client's data lock; ours is taken only after it.
    setCoefficients(m_client.analyzerConfig().LensCorrectionParams.K1);
}

// The offset (8192, 0) gives 67108864 / 2^28 = 0.25, whose root is 0.5. The rounding puts lengths
// on a fixed grid, because findPattern uses them as map keys, where only exactly equal values
// meet.
double LensCorrection::fixedDistance(std::int32_t x, std::int32_t y)
{
    // Squared in 64 bits: offsets near the int16 limits would overflow 32.
    const std::int64_t squared = std::int64_t{x} * x + std::int64_t{y} * y;
    const double length = std::sqrt(static_cast<double>(squared) / Q28);
    return std::trunc(length * Q28 + 0.5) / Q28;
}

// Zero counts as positive on both axes: (0, -5) is quadrant 0, (-5, 0) is quadrant 2 and (0, 0) is
// quadrant 3.
int LensCorrection::quadrant(std::int32_t x, std::int32_t y)
{
    if (y < 0) {
        return x >= 0 ? 0 : 1;
    }
    return x < 0 ? 2 : 3;
}

// Drops the handed-out result but still replaces the stored pattern, which callers then read with
// pattern().
bool LensCorrection::findPattern(const quorva::analysis::Frame& frame)
{
    Pattern found;
    return findPattern(frame, found);
}

// Rejects by count and centre first, then by the number of marks per quadrant and the straightness
// of each arm. Each early return leaves m_pattern and `found` as they were.
bool LensCorrection::findPattern(const quorva::analysis::Frame& frame, Pattern& found)
{
    using quorva::util::pointX;
    using quorva::util::pointY;
    using quorva::util::truncInt16;

    // The cap keeps the indices below within the frame's object array.
    const int n = std::min<int>(frame.ObjectCount, quorva::analysis::MaxObjects);
    // The smallest pattern is 4 * 2 + 1 = 9 marks; 13 and 17 also pass, while 10 to 12 cannot be
    // shared out evenly over four arms.
    if (n < 9 || (n - 1) % 4 != 0) {
        return false;
    }
    // For nine objects this is index 4, with four objects on either side.
    const int middle = n / 2;
    const std::int32_t c = frame.Objects[static_cast<std::size_t>(middle)].Polygon.Position;
    // In Q14 the tolerance is 128 units: a centre mark at (128, 0) still passes, one at (129, 0)
    // does not.
    if (fixedDistance(pointX(c), pointY(c)) > CentreTolerance) {
        return false;
    }

    // Held to the end, because the maps are members reused by each search and the receive and GUI
    // threads may search at the same time.
    std::lock_guard<std::mutex> lock(m_searchMutex);
    for (auto& map : m_armMaps) {
        map.clear();
    }
    for (int i = 0; i < n; ++i) {
        if (i == middle) {
            continue;
        }
        const std::int32_t p = frame.Objects[static_cast<std::size_t>(i)].Polygon.Position;
        // Distances are measured from the centre mark, whereas the quadrant below comes from the
        // position in the image itself.
        const std::int16_t ox = truncInt16(std::int32_t{pointX(p)} - pointX(c));
        const std::int16_t oy = truncInt16(std::int32_t{pointY(p)} - pointY(c));
        // The same distance twice keeps the later mark.
        m_armMaps[static_cast<std::size_t>(quadrant(pointX(p), pointY(p)))][fixedDistance(ox, oy)] =
            i;
    }
    // Nine objects must give two entries in each map; a split of 3, 1, 2, 2 fails here. Two marks
    // at one distance share an entry and leave their arm one short.
    for (std::size_t q = 1; q < 4; ++q) {
        if (m_armMaps[q].size() != m_armMaps[0].size()) {
            return false;
        }
    }

    const auto offset = [&](std::int32_t index) {
        const std::int32_t p = frame.Objects[static_cast<std::size_t>(index)].Polygon.Position;
        return QPointF(truncInt16(std::int32_t{pointX(p)} - pointX(c)) * Q14Unit,
                       truncInt16(std::int32_t{pointY(p)} - pointY(c)) * Q14Unit);
    };
    for (const auto& map : m_armMaps) {
        if (map.empty()) {
            return false;
        }
        const QPointF first = offset(map.begin()->second);
        // The nearest mark sets the direction of the arm. If it lies at 45 degrees, a farther mark
        // at 54 passes and one at 56 fails the search.
        const double a0 = std::atan2(first.y(), first.x());
        for (auto it = std::next(map.begin()); it != map.end(); ++it) {
            const QPointF o = offset(it->second);
            if (std::abs(a0 - std::atan2(o.y(), o.x())) > ArmTolerance) {
                return false;
            }
        }
    }

    // Filled locally and stored only when complete, so pattern() does not show a half-finished
    // search.
    Pattern pattern;
    double lengths = 0.0;
    for (std::size_t q = 0; q < 4; ++q) {
        const auto& map = m_armMaps[q];
        pattern.innerPoints[q] = offset(map.begin()->second);
        pattern.outerPoints[q] = offset(std::prev(map.end())->second);
        lengths +=
            frame.Objects[static_cast<std::size_t>(map.begin()->second)].Polygon.Length * Q15Unit;
    }
    // A circle's radius is its perimeter / (2 pi), taken here from the mean of four perimeters: a
    // sum of 1.2566 gives a mean of 0.31416 and a radius of 0.05.
    pattern.markRadius = lengths * 0.25 / Pi * 0.5;
    pattern.marksPerArm = (n - 1) / 4;
    pattern.centre = QPointF(pointX(c) * Q14Unit, pointY(c) * Q14Unit);
    m_pattern = pattern;
    found = pattern;
    return true;
}

LensCorrection::Pattern LensCorrection::pattern() const
{
    // Before the first successful search this returns the default pattern with marksPerArm 0.
    std::lock_guard<std::mutex> lock(m_searchMutex);
    return m_pattern;
}

std::array<double, 4> LensCorrection::estimate(const Pattern& pattern)
{
    const double n = pattern.marksPerArm;
    std::array<double, 4> k{};
    for (std::size_t q = 0; q < 4; ++q) {
        const double x1 = pattern.innerPoints[q].x();
        const double y1 = pattern.innerPoints[q].y();
        const double x = pattern.outerPoints[q].x();
        const double y = pattern.outerPoints[q].y();
        const double r = x * x + y * y;
        k[q] = 0.5 * ((n * x1 - x) / (x * r) + (n * y1 - y) / (y * r));
    }
    return k;
}

bool LensCorrection::toCoefficients(const std::array<double, 4>& k, std::int32_t imageWidth,
                                    std::int32_t imageHeight, Coefficients& coefficients)
{
    Coefficients values{};
    for (std::size_t q = 0; q < 4; ++q) {
        // NaN must be caught here, since both comparisons of the range check below are false for
        // it and it would reach the cast.
        if (!std::isfinite(k[q])) {
            return false;
        }
        // An estimate of 0.78125 becomes 838860800. The bounds are tested while the value is still
        // a double, because casting one that does not fit the int32 is undefined behaviour.
        const double truncated = std::trunc(k[q] * Q30 + 0.5);
        if (truncated < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
            truncated > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
            return false;
        }
        values[q] = static_cast<std::int32_t>(truncated);
        if (!quorva::analysis::lensCoefficientInRange(values[q], imageWidth, imageHeight)) {
            return false;
        }
    }
    // Written only after all four values passed, so the caller's array is untouched on failure.
    coefficients = values;
    return true;
}

void LensCorrection::estimateDistortion(const quorva::analysis::Frame& frame)
{
    Pattern found;
    // Uses the pattern from this very search instead of pattern(), which a search on the receive
    // thread may replace in the meantime.
    if (!findPattern(frame, found)) {
        showError(QStringLiteral("Could not identify all required pattern objects. Assure that "
                                 "all required pattern objects are visible on the image."));
        return;
    }
    Coefficients values{};
    if (!toCoefficients(estimate(found), m_client.imageWidth.load(), m_client.imageHeight.load(),
                        values)) {
        showError(QStringLiteral("The estimated lens correction parameters are out of range for "
                                 "the camera. Check that the pattern's arms do not lie on the "
                                 "image axes and that its marks are equally spaced."));
        return;
    }
    if (ChangeLCParamsCmd::execute(values, *this, true)) {
        quorva::gui::prompter().information(
            nullptr, QStringLiteral("Estimation successful"),
            QStringLiteral("Estimation of lens distortion/correction parameters finished "
                           "successfully."));
    }
}

void LensCorrection::resetParameters()
{
    // With k = 0 the model's factor 1 + k |p|^2 is 1, so zero coefficients mean no correction.
    if (ChangeLCParamsCmd::execute(Coefficients{}, *this, true)) {
        quorva::gui::prompter().information(
            nullptr, QStringLiteral("Reset successful"),
            QStringLiteral("Lens correction parameters have been reset."));
    }
}

} // namespace dolvane::tasks::calibration
