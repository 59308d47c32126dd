/*
 * Finds a calibration pattern in a camera frame, derives the image-to-pattern matrix from it and
 * keeps the current transform in step with the client's database. Control runs from calibrate
 * through findPattern and imageToPattern to a dialog, whose result goes to ChangeTransformCmd. In
 * the other direction, a database notice queues reloadTransform, which converts the fixed-point
 * record to doubles. The transform and the last pattern points each have a mutex of their own, as
 * they may be read from different threads.
 */
#include "configclient/tasks/calibration/Calibration.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <numeric>
#include <vector>

#include "client/gui/Prompter.h"
#include "configclient/project/commands/ChangeTransformCmd.h"
#include "configclient/tasks/calibration/CalibrationDialog.h"
#include "vision/analysis/Limits.h"
#include "vision/util/FixedPoint.h"

namespace dolvane::tasks::calibration {

namespace {

constexpr double Q15Unit = 0.000030517578125; // 2^-15
constexpr double Q14Unit = 0.00006103515625;  // 2^-14
constexpr int MinimumMarks = 10;
// Together with OriginCandidates this bounds the search: at most 3 origins with 15 partners each,
// so 45 pairs, each needing up to three scans of 16 candidates.
constexpr int MaximumCandidates = 16;
constexpr int OriginCandidates = 3;

QTransform fromFixedMatrix(const quorva::database::Transform::Matrix& m)
{
    // Stored order a, b, c, d, e, f is m11, m21, m12, m22, dx, dy.
    return QTransform(m[0] * Q15Unit, m[2] * Q15Unit, m[1] * Q15Unit, m[3] * Q15Unit,
                      m[4] * Q15Unit, m[5] * Q15Unit);
}

bool exceeds(const QTransform& m)
{
    const double values[6] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
    return std::any_of(std::begin(values), std::end(values),
                       [](double v) { return v > Calibration::CameraRangeLimit; });
}

// The box may be asked for on the connecting thread; boxes belong to the GUI thread.
void warnOverflow()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    const auto show = [] {
        quorva::gui::prompter().critical(
            nullptr, QStringLiteral("Overflow"),
            QStringLiteral("Transformation is to big to be represented by the camera."));
    };
    // On the GUI thread the box is shown before this returns; from another thread it is queued and
    // the caller goes on without waiting.
    if (QThread::currentThread() == application->thread()) {
        show();
    } else {
        QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
    }
}

} // namespace

Calibration::Calibration(quorva::com::client::Client& client,
                         project::ConfigurationChanges& changes)
    : m_client(client), m_changes(changes), m_guiContext(std::make_unique<QObject>())
{
    // Written without the mutex, since no listener is registered yet.
    m_transform = fromCameraTransform(m_client.databaseConfig().transform);
    m_client.addListener(this);
}

Calibration::~Calibration()
{
    // Waits for a running onEvent, so no notice can use members that are being destroyed. Reloads
    // still queued are dropped when their context object m_guiContext goes.
    m_client.removeListenerAndWait(this);
}

TransformMatrices Calibration::transform() const
{
    std::lock_guard<std::mutex> lock(m_transformMutex);
    return m_transform;
}

void Calibration::setTransform(const TransformMatrices& value)
{
    std::lock_guard<std::mutex> lock(m_transformMutex);
    m_transform = value;
}

void Calibration::onEvent(const quorva::com::client::UpdateEvent& event)
{
    if (event.kind != quorva::com::client::UpdateEvent::DatabaseChanged) {
        return;
    }
    // Always queued: the notice may come inside the client's data lock or on the connecting
    // thread, and the reload may have to show a box.
    QMetaObject::invokeMethod(
        m_guiContext.get(), [this] { reloadTransform(); }, Qt::QueuedConnection);
}

void Calibration::reloadTransform()
{
    // The conversion below may open a box whose event loop can deliver another queued reload; the
    // flag makes that one return without effect.
    if (m_updating) {
        return;
    }
    m_updating = true;
    const quorva::database::Transform record = m_client.databaseConfig().transform;
    // The conversion finishes before setTransform takes the mutex, so a box does not block readers
    // of the transform.
    setTransform(fromCameraTransform(record));
    m_updating = false;
}

// Scales Q15 integers to doubles: 32768 becomes 1.0 and 16384 becomes 0.5. The combined matrix is
// taken from the record, not computed from the other fields. A value beyond the camera's range
// raises the warning but is still returned.
TransformMatrices Calibration::fromCameraTransform(const quorva::database::Transform& transform)
{
    TransformMatrices value;
    value.baseMatrix = fromFixedMatrix(transform.BaseMatrix);
    value.scaleX = transform.ScaleX * Q15Unit;
    value.scaleY = transform.ScaleY * Q15Unit;
    value.offsetX = transform.OffsetX * Q15Unit;
    value.offsetY = transform.OffsetY * Q15Unit;
    value.rotation = transform.Rotation * Q15Unit;
    value.flipAxes = transform.FlipAxes;
    value.rotateFirst = transform.RotateFirst;
    value.combinedMatrix = fromFixedMatrix(transform.CombinedMatrix);
    if (exceedsCameraRange(value)) {
        warnOverflow();
    }
    return value;
}

// The inverse of fromCameraTransform, field by field, without its range check; callers can test
// with exceedsCameraRange.
quorva::database::Transform Calibration::toCameraTransform(const TransformMatrices& value)
{
    using quorva::util::toQ15;
    quorva::database::Transform record;
    record.BaseMatrix = toFixedMatrix(value.baseMatrix);
    record.ScaleX = toQ15(value.scaleX);
    record.ScaleY = toQ15(value.scaleY);
    record.OffsetX = toQ15(value.offsetX);
    record.OffsetY = toQ15(value.offsetY);
    record.Rotation = toQ15(value.rotation);
    record.FlipAxes = value.flipAxes;
    record.RotateFirst = value.rotateFirst;
    record.CombinedMatrix = toFixedMatrix(value.combinedMatrix);
    return record;
}

// Must keep the slot order of fromFixedMatrix: m21 goes to slot 1 and m12 to slot 2. Swapping them
// would transpose the linear part on each round trip.
void Calibration::toFixedMatrix(const QTransform& matrix, std::int32_t (&values)[6])
{
    using quorva::util::toQ15;
    values[0] = toQ15(matrix.m11());
    values[1] = toQ15(matrix.m21());
    values[2] = toQ15(matrix.m12());
    values[3] = toQ15(matrix.m22());
    values[4] = toQ15(matrix.dx());
    values[5] = toQ15(matrix.dy());
}

quorva::database::Transform::Matrix Calibration::toFixedMatrix(const QTransform& matrix)
{
    std::int32_t values[6];
    toFixedMatrix(matrix, values);
    return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

bool Calibration::exceedsCameraRange(const TransformMatrices& value)
{
    return exceeds(value.baseMatrix) || exceeds(value.combinedMatrix);
}

bool Calibration::exceedsCameraRange(const quorva::database::Transform& transform)
{
    return exceeds(fromFixedMatrix(transform.BaseMatrix)) ||
           exceeds(fromFixedMatrix(transform.CombinedMatrix));
}

bool Calibration::findPattern(const quorva::analysis::Frame& frame)
{
    PatternPoints found;
    return findPattern(frame, found);
}

// Takes the first object that holds the pattern. On failure both found and the remembered points
// keep their earlier values.
bool Calibration::findPattern(const quorva::analysis::Frame& frame, PatternPoints& found)
{
    // The count comes with the frame, so it is limited to the array's size before it is used for
    // indexing.
    const int count = std::clamp<int>(frame.ObjectCount, 0, quorva::analysis::MaxObjects);
    for (int i = 0; i < count; ++i) {
        PatternPoints points;
        if (findCalibrationPoints(frame.Objects[static_cast<std::size_t>(i)], points.origin,
                                  points.xAxisPoint, points.yAxisPoint)) {
            // Locked only for the store; the search runs on local points and does not hold up
            // patternPoints().
            std::lock_guard<std::mutex> lock(m_pointsMutex);
            m_points = points;
            found = points;
            return true;
        }
    }
    return false;
}

Calibration::PatternPoints Calibration::patternPoints() const
{
    std::lock_guard<std::mutex> lock(m_pointsMutex);
    return m_points;
}

// Looks for four marks among an object's inner contours: an origin p, an x mark q, one halfway
// between them, and two on the perpendicular at 0.25 and 0.75 of the distance p to q. With p = (0,
// 0) and q = (0.4, 0) the others are expected near (0.2, 0), (0, -0.1) and (0, -0.3). The output
// points are written only on success.
bool Calibration::findCalibrationPoints(const quorva::analysis::FrameObject& object,
                                        QPointF& origin, QPointF& xAxisPoint, QPointF& yAxisPoint)
{
    const int innerCount =
        std::clamp<int>(object.InnerContourCount, 0, quorva::analysis::MaxInnerContours);
    if (innerCount < MinimumMarks) {
        return false;
    }
    std::vector<int> order(static_cast<std::size_t>(innerCount));
    std::iota(order.begin(), order.end(), 0);
    // Longest contours first; the stable sort keeps equal lengths in frame order, so the same
    // frame gives the same result.
    std::stable_sort(order.begin(), order.end(), [&object](int a, int b) {
        return object.InnerContours[static_cast<std::size_t>(a)].Length >
               object.InnerContours[static_cast<std::size_t>(b)].Length;
    });
    order.resize(std::min<std::size_t>(order.size(), MaximumCandidates));

    using quorva::util::pointX;
    using quorva::util::pointY;
    using quorva::util::truncInt16;
    const std::int32_t outer = object.Polygon.Position;
    QList<QPointF> candidates;
    for (const int index : order) {
        const std::int32_t inner = object.InnerContours[static_cast<std::size_t>(index)].Position;
        // Inner positions are relative to the outer contour. The sum is formed in 32 bits and then
        // cut to 16: 8192 + 4096 = 12288, which is 0.75 in Q14.
        const std::int16_t x = truncInt16(std::int32_t{pointX(outer)} + pointX(inner));
        const std::int16_t y = truncInt16(std::int32_t{pointY(outer)} + pointY(inner));
        candidates.append(QPointF(x * Q14Unit, y * Q14Unit));
    }

    // Only the three longest contours are tried as origin, while any other candidate may be the x
    // mark.
    const int origins = std::min<int>(OriginCandidates, static_cast<int>(candidates.size()));
    for (int i = 0; i < origins; ++i) {
        for (int j = 0; j < candidates.size(); ++j) {
            if (j == i) {
                continue;
            }
            const QPointF p = candidates[i];
            const QPointF q = candidates[j];
            const QPointF d = q - p;
            // A squared distance, a tenth of the length of d: for d = (0.4, 0) it is 0.0016, a
            // radius of 0.04. Coinciding p and q give 0, which no candidate can pass.
            const double tolerance = 0.1 * 0.1 * (d.x() * d.x() + d.y() * d.y());
            // A quarter turn in one fixed direction, (0.4, 0) to (0, -0.4), so a mirrored
            // arrangement does not match.
            const QPointF turned(d.y(), -d.x());
            QPointF yMark = p + 0.75 * turned;
            // On success yMark is moved from the estimate to the candidate found, so the measured
            // position is what gets returned.
            if (!findCandidateNear(candidates, yMark, tolerance)) {
                continue;
            }
            QPointF middle = p + 0.5 * d;
            if (!findCandidateNear(candidates, middle, tolerance)) {
                continue;
            }
            QPointF quarter = p + 0.25 * turned;
            if (!findCandidateNear(candidates, quarter, tolerance)) {
                continue;
            }
            origin = p;
            xAxisPoint = q;
            yAxisPoint = yMark;
            return true;
        }
    }
    return false;
}

// Accepts the first candidate strictly inside the radius, not the nearest; in the length-sorted
// list that is the longest one. p is overwritten on a match and otherwise unchanged.
bool Calibration::findCandidateNear(const QList<QPointF>& candidates, QPointF& p,
                                    double maxSquaredDistance)
{
    for (const QPointF& c : candidates) {
        const double dx = p.x() - c.x();
        const double dy = p.y() - c.y();
        if (dx * dx + dy * dy < maxSquaredDistance) {
            p = c;
            return true;
        }
    }
    return false;
}

// Projects image points onto the two pattern axes, so the origin maps to (0, 0) and, with
// perpendicular axes, the x mark to (1, 0) and the y mark to (0, 1). Inverting an axis puts its
// mark at -1. Both axis points must differ from the origin, as the lengths are divisors.
QTransform Calibration::imageToPattern(const PatternPoints& points, bool invertXAxis,
                                       bool invertYAxis)
{
    QPointF a = points.xAxisPoint - points.origin;
    QPointF b = points.yAxisPoint - points.origin;
    if (invertXAxis) {
        a = -a;
    }
    if (invertYAxis) {
        b = -b;
    }
    const double a2 = a.x() * a.x() + a.y() * a.y();
    const double b2 = b.x() * b.x() + b.y() * b.y();
    // Dividing by the squared length gives 1 at the mark itself: for a = (0.4, 0), a2 is 0.16, m11
    // is 2.5, and 0.4 * 2.5 = 1.
    QTransform m(a.x() / a2, b.x() / b2, a.y() / a2, b.y() / b2, 0.0, 0.0);
    // QTransform applies this translation before the matrix, so points are first taken relative to
    // the origin mark.
    m.translate(-points.origin.x(), -points.origin.y());
    return m;
}

void Calibration::calibrate(const quorva::analysis::Frame& frame, bool invertXAxis,
                            bool invertYAxis)
{
    PatternPoints points;
    // A successful search replaces the remembered pattern points even if the dialog is cancelled
    // afterwards.
    if (!findPattern(frame, points)) {
        quorva::gui::prompter().critical(
            nullptr, QStringLiteral("Error"),
            QStringLiteral("Could not identify all required calibration points. Assure that all "
                           "required pattern objects are visible on the image."));
        return;
    }
    CalibrationDialog dialog(imageToPattern(points, invertXAxis, invertYAxis));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    TransformMatrices value;
    value.baseMatrix = dialog.imageToRobot();
    // With scale 1 and no offset, rotation or flip, the combined matrix equals the base matrix.
    value.combinedMatrix = value.baseMatrix;
    // A fresh calibration drops manual modifications of the earlier transform.
    value.scaleX = value.scaleY = 1.0;
    value.offsetX = value.offsetY = value.rotation = 0.0;
    value.flipAxes = value.rotateFirst = false;
    // The new transform goes through the command rather than setTransform, and success is reported
    // only when the command returns true.
    if (ChangeTransformCmd::execute(value, *this, true)) {
        quorva::gui::prompter().information(nullptr, QStringLiteral("Calibration successful"),
                                            QStringLiteral("Calibration successful."));
    }
}

} // namespace dolvane::tasks::calibration
