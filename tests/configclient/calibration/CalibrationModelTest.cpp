// The calibration's model without a server: fixed-point conversion of the transform in both
// directions with the camera's range warning, the pattern searches on hand-made frames, the
// image-to-pattern matrix, the "Transformation Setup" dialog, the lens estimate and its bound,
// and the two undo steps on a client that is not connected.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "client/Client.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/project/commands/ChangeLCParamsCmd.h"
#include "configclient/project/commands/ChangeTransformCmd.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/CalibrationDialog.h"
#include "configclient/tasks/calibration/LensCorrection.h"
#include "tests/configclient/DolvaneTestMain.h"
#include "tests/support/gui/ScriptedPrompter.h"
#include "vision/util/FixedPoint.h"

using dolvane::tasks::calibration::Calibration;
using dolvane::tasks::calibration::CalibrationDialog;
using dolvane::tasks::calibration::ChangeLCParamsCmd;
using dolvane::tasks::calibration::ChangeTransformCmd;
using dolvane::tasks::calibration::LensCorrection;
using dolvane::tasks::calibration::TransformMatrices;
using quorva::database::Transform;

namespace {

// Records, besides the prompt, whether it came on the GUI thread.
class ThreadCheckingPrompter : public quorva::test::ScriptedPrompter {
public:
    // Critical boxes raised on a thread other than the application object's; the other kinds of
    // prompt are not counted.
    int offGuiThread = 0;
    void critical(QWidget* parent, const QString& title, const QString& text) override
    {
        // The application object lives on the GUI thread, so its thread() is the one to compare
        // with. The call is then passed on, so a box from the wrong thread is still recorded among
        // the prompts and a test sees both facts.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            ++offGuiThread;
        }
        ScriptedPrompter::critical(parent, title, text);
    }
};

// Positions are absolute and in doubles, while the length is already the raw fixed-point number:
// 5000 stands for 5000 / 32768, about 0.153.
struct Mark {
    double x; // image units
    double y;
    std::int32_t length; // Q15
};

// Packing rounds each coordinate to a step of 1/16384, about 0.00006, so positions read back from
// a frame differ slightly from the doubles given here and need a tolerance when compared.
quorva::analysis::PackedPoint q14(double x, double y)
{
    return quorva::util::packPoint(quorva::util::toQ14(x), quorva::util::toQ14(y));
}

// An object at `position` whose inner contours are the marks (absolute image units).
quorva::analysis::FrameObject patternObject(const QPointF& position, const QList<Mark>& marks)
{
    quorva::analysis::FrameObject object;
    object.Polygon.Position = q14(position.x(), position.y());
    object.InnerContourCount = static_cast<std::int32_t>(marks.size());
    for (int i = 0; i < marks.size(); ++i) {
        auto& inner = object.InnerContours[static_cast<std::size_t>(i)];
        // Inner contours are stored relative to their object. With the object at (0.1, 0.1), a
        // mark at (-0.2, 0.3) is stored as (-0.3, 0.2), and a search has to add the object's
        // position again.
        inner.Position = q14(marks[i].x - position.x(), marks[i].y - position.y());
        inner.Length = marks[i].length;
    }
    return object;
}

// The ten marks of a pattern with O at `o` and X at o + (s, 0): the image's Y direction of the
// pattern is up. O is the longest contour; `extra` moves the mark at index `moved` by that many
// image units in x.
QList<Mark> tenMarks(QPointF o = {-0.2, 0.3}, double s = 0.4, int moved = -1, double extra = 0.0)
{
    // In pattern coordinates with |OX| as 1: index 0 is O, 4 is X, 5 to 7 climb the Y axis, and 8
    // and 9 lie inside. The Y mark is index 7, at three quarters of |OX|. Tests pick marks by
    // these indexes, so the order must stay.
    const QList<QPointF> at = {{0, 0},    {0.25, 0}, {0.5, 0},  {0.75, 0},   {1, 0},
                               {0, 0.25}, {0, 0.5},  {0, 0.75}, {0.5, 0.25}, {0.75, 0.5}};
    QList<Mark> marks;
    for (int i = 0; i < at.size(); ++i) {
        // The default index -1 matches no mark, so nothing is moved.
        const double dx = i == moved ? extra : 0.0;
        // Image y grows downwards, hence the minus. With the default O (-0.2, 0.3) and s = 0.4, X
        // lands on (0.2, 0.3) and the Y mark on (-0.2, 0.3 - 0.4 * 0.75) = (-0.2, 0).
        marks.append({o.x() + s * at[i].x() + dx, o.y() - s * at[i].y(), i == 0 ? 9000 : 5000});
    }
    return marks;
}

// The default tolerance is about 16 steps of 1/16384, wide enough for the rounding of packed
// positions.
bool near(const QPointF& a, const QPointF& b, double tolerance = 1e-3)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < tolerance;
}

// A lens-pattern frame: marks[q] holds the distances from the centre of quadrant q's marks,
// which lie on the quadrant's diagonal; the centre object is the middle one of the frame.
std::unique_ptr<quorva::analysis::Frame> lensFrame(const std::array<QList<double>, 4>& marks,
                                                   QPointF centre = {})
{
    // Quadrant directions: 0 up-right, 1 up-left, 2 down-left, 3 down-right.
    const QPointF dirs[4] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    QList<QPointF> points;
    for (int q = 0; q < 4; ++q) {
        for (const double r : marks[static_cast<std::size_t>(q)]) {
            // A diagonal direction such as (1, -1) has length sqrt(2), so dividing by it puts the
            // mark at distance r from the centre.
            points.append(centre + dirs[q] * (r / std::sqrt(2.0)));
        }
    }
    // Eight marks put the centre at index 4 of 9, twelve at index 6 of 13. The marks keep their
    // order by quadrant around it, so object 0 is quadrant 0's first mark and the last object is
    // quadrant 3's last one; lensPatternSearch changes objects by these places.
    points.insert(static_cast<int>((points.size() + 1) / 2), centre);
    auto frame = std::make_unique<quorva::analysis::Frame>();
    frame->ObjectCount = static_cast<std::int16_t>(points.size());
    for (int i = 0; i < points.size(); ++i) {
        auto& polygon = frame->Objects[static_cast<std::size_t>(i)].Polygon;
        // Every object gets the same perimeter in Q15, so the mark radius expected from a frame
        // can be worked out from this one number.
        polygon.Length = 2000;
        polygon.Position = q14(points[i].x(), points[i].y());
    }
    return frame;
}

// n marks per arm at 0.15 j.
std::unique_ptr<quorva::analysis::Frame> evenLensFrame(int n, QPointF centre = {})
{
    // Equal spacing is what an undistorted image shows. Six marks reach 0.9 from the centre, which
    // is about 0.64 in x and in y.
    QList<double> arm;
    for (int j = 1; j <= n; ++j) {
        arm.append(0.15 * j);
    }
    return lensFrame({arm, arm, arm, arm}, centre);
}

} // namespace

// A QList<Mark> can be a test data column only if Mark is known to Qt's meta-type system. The
// macro specializes a Qt template, so it has to stand outside the unnamed namespace and before the
// first addColumn that uses the type.
Q_DECLARE_METATYPE(Mark)

class CalibrationModelTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every data row, not just every function, so each
    // row gets a fresh client, undo stack and prompter.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the suffix and
    // is not run as a test itself. Rename the two together, or the test loses its rows.
    void toCameraTransformRoundsAndSaturates_data();
    void toCameraTransformRoundsAndSaturates();
    void fromCameraTransformWarnsAboveTheCameraRange_data();
    void fromCameraTransformWarnsAboveTheCameraRange();
    void recordRoundTrip_data();
    void recordRoundTrip();
    void recordFieldsMapToTheirMatrixEntries();
    void overflowWarningFromAnotherThreadIsShownOnTheGuiThread();
    void databaseNoticeReloadsOnTheGuiThread();

    void calibrationPointsInOneObject_data();
    void calibrationPointsInOneObject();
    void firstQualifyingObjectGivesThePoints();
    void imageToPatternMapsTheMarks_data();
    void imageToPatternMapsTheMarks();

    void calibrateReportsOnlyWhatHappened_data();
    void calibrateReportsOnlyWhatHappened();
    void dialogStartsWithTheManualMethod();
    void dialogAutomaticMethod_data();
    void dialogAutomaticMethod();
    void dialogRefusesXOnO();

    void lensPatternSearch_data();
    void lensPatternSearch();
    void lensEstimateAndItsBound_data();
    void lensEstimateAndItsBound();

    void transformStepUndoRedo();
    void transformBeyondTheCameraRangeIsNotPushed();
    void lensStepUndoRedoKeepsPerformFlag();
    void lensOutOfRangeIsNotPushed();
    void resetAlwaysPushesOneStep();

private:
    // The client and the undo stack are declared before m_changes, which is built on references to
    // both, so the default destruction order also takes m_changes down first.
    std::unique_ptr<quorva::com::client::Client> m_client;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<dolvane::project::ConfigurationChanges> m_changes;
    // Not owned: it points at the prompter handed to Prompter::install() and is valid from init()
    // until cleanup() puts the earlier one back.
    ThreadCheckingPrompter* m_prompter = nullptr;
    std::unique_ptr<quorva::gui::Prompter> m_previous;
};

void CalibrationModelTest::init()
{
    auto prompter = std::make_unique<ThreadCheckingPrompter>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
    m_prompter = prompter.get();
    m_previous = quorva::gui::Prompter::install(std::move(prompter));
    m_client = std::make_unique<quorva::com::client::Client>();
    m_undo = std::make_unique<QUndoStack>();
    m_changes = std::make_unique<dolvane::project::ConfigurationChanges>(*m_client, *m_undo);
}

void CalibrationModelTest::cleanup()
{
    // Reverse order of creation: m_changes refers to the stack and the client, so it goes before
    // them.
    m_changes.reset();
    m_undo.reset();
    m_client.reset();
    // Putting the earlier prompter back hands out the test's own one, which is destroyed with the
    // discarded result. m_prompter would dangle after this, so it is cleared.
    quorva::gui::Prompter::install(std::move(m_previous));
    m_prompter = nullptr;
}

void CalibrationModelTest::toCameraTransformRoundsAndSaturates_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("fixed");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The conversion multiplies by 32768, adds a half and cuts toward zero: 1.2 gives 39321.6,
    // then 39322.1, then 39322. For -1.2 the half moves -39321.6 to -39321.1, which is cut to
    // -39321, so the results for opposite signs are not mirror images.
    QTest::newRow("1.2") << 1.2 << 39322;
    QTest::newRow("-1.2 truncates toward zero") << -1.2 << -39321;
    QTest::newRow("one") << 1.0 << 32768;
    QTest::newRow("half rounds up") << 0.5 / 32768 << 1;
    QTest::newRow("negative half to zero") << -0.5 / 32768 << 0;
    // 511.984375 is 512 - 1/64, and 16777216 - 512 = 16776704 is the largest value that the other
    // direction accepts without a warning.
    QTest::newRow("camera limit") << 511.984375 << 16776704;
    QTest::newRow("scale 1000") << 1000.0 << 32768000;
    QTest::newRow("beyond int32 saturates") << 1e9 << std::numeric_limits<std::int32_t>::max();
    QTest::newRow("below int32 saturates") << -1e9 << std::numeric_limits<std::int32_t>::min();
    // Casting NaN to an integer is undefined in C++, so the conversion must deal with it before
    // the cast.
    QTest::newRow("NaN gives 0") << nan << 0;
}

void CalibrationModelTest::toCameraTransformRoundsAndSaturates()
{
    QFETCH(double, value);
    QFETCH(int, fixed);
    TransformMatrices matrices;
    // The same value goes into a base matrix entry, a combined matrix entry, a scale and the
    // rotation, so each row shows that these fields share one conversion rule.
    matrices.baseMatrix = QTransform(value, 0, 0, 1, 0, 0);
    matrices.combinedMatrix = QTransform(1, 0, 0, 1, 0, value);
    matrices.scaleX = value;
    matrices.rotation = value;
    const Transform record = Calibration::toCameraTransform(matrices);
    QCOMPARE(record.BaseMatrix[0], fixed);
    QCOMPARE(record.CombinedMatrix[5], fixed);
    QCOMPARE(record.ScaleX, fixed);
    QCOMPARE(record.Rotation, fixed);
    // Rows such as 1000 are beyond the camera's range, yet no box appears: the warning belongs to
    // the opposite direction, fromCameraTransform().
    QVERIFY(m_prompter->prompts.isEmpty());
}

void CalibrationModelTest::fromCameraTransformWarnsAboveTheCameraRange_data()
{
    QTest::addColumn<int>("index"); // 0-5 base matrix, 6-11 combined matrix
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("warned");
    QTest::newRow("limit passes") << 0 << 16776704 << false;
    QTest::newRow("next value up warns") << 0 << 16776705 << true;
    QTest::newRow("base dy") << 5 << 16776705 << true;
    QTest::newRow("combined c") << 8 << 20000000 << true;
    QTest::newRow("combined f") << 11 << std::numeric_limits<std::int32_t>::max() << true;
    // The range is tested on the upper side alone, so large negative entries pass without a box.
    QTest::newRow("large negative passes") << 2 << -20000000 << false;
    QTest::newRow("most negative passes")
        << 10 << std::numeric_limits<std::int32_t>::min() << false;
}

void CalibrationModelTest::fromCameraTransformWarnsAboveTheCameraRange()
{
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(bool, warned);
    Transform record;
    auto& matrix = index < 6 ? record.BaseMatrix : record.CombinedMatrix;
    matrix[static_cast<std::size_t>(index % 6)] = value;
    // Both matrices beyond the range still give one box: the test stops at the first value.
    if (warned) {
        // A row that expects a warning must not use index 10, as this line would overwrite its
        // value before the conversion and the last comparison would fail.
        record.CombinedMatrix[4] = 30000000;
    }
    const TransformMatrices matrices = Calibration::fromCameraTransform(record);
    QCOMPARE(m_prompter->lines(),
             warned ? QStringList{"critical: Overflow: Transformation is to big to be "
                                  "represented by the camera."}
                    : QStringList{});
    // The check on the doubles has to agree with the box shown for the integers. It can do so
    // exactly, because an int32 divided by 32768 is represented in a double without rounding.
    QCOMPARE(Calibration::exceedsCameraRange(matrices), warned);
    // The value is converted whether or not the box came.
    const QTransform& m = index < 6 ? matrices.baseMatrix : matrices.combinedMatrix;
    // The record's order puts m21 before m12, unlike the arguments of QTransform's constructor,
    // which run m11, m12, m21, m22. Swapping the two would transpose the linear part.
    const double entries[6] = {m.m11(), m.m21(), m.m12(), m.m22(), m.dx(), m.dy()};
    QCOMPARE(entries[index % 6], value / 32768.0);
}

void CalibrationModelTest::recordRoundTrip_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("back");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("positive") << 39322 << 39322;
    QTest::newRow("camera limit") << 16776704 << 16776704;
    QTest::newRow("largest") << std::numeric_limits<std::int32_t>::max()
                             << std::numeric_limits<std::int32_t>::max();
    // Halves round up and truncate toward zero: a negative value comes back one closer to 0.
    QTest::newRow("minus one") << -1 << 0;
    // -39322 comes back as a double and returns as -39322 + 0.5 = -39321.5, cut to -39321. The
    // smallest int32 likewise returns one higher, while positive values lose their added half in
    // the cut and stay the same.
    QTest::newRow("negative") << -39322 << -39321;
    QTest::newRow("smallest") << std::numeric_limits<std::int32_t>::min()
                              << std::numeric_limits<std::int32_t>::min() + 1;
}

void CalibrationModelTest::recordRoundTrip()
{
    QFETCH(int, value);
    QFETCH(int, back);
    Transform record;
    record.BaseMatrix[1] = value;
    record.CombinedMatrix[4] = value;
    record.OffsetY = value;
    const Transform result =
        Calibration::toCameraTransform(Calibration::fromCameraTransform(record));
    QCOMPARE(result.BaseMatrix[1], back);
    QCOMPARE(result.CombinedMatrix[4], back);
    QCOMPARE(result.OffsetY, back);
    // The value stands in three fields, but a row beyond the limit still gives a single box. Among
    // these rows that is the largest int32.
    QCOMPARE(m_prompter->prompts.size(), value > 16776704 ? 1 : 0);
}

void CalibrationModelTest::recordFieldsMapToTheirMatrixEntries()
{
    // A default record is the identity, not all zeros: its scales and the diagonals of both
    // matrices are one. Other tests here rely on this when they compare the client's untouched
    // transform with Transform{}.
    const TransformMatrices identity = Calibration::fromCameraTransform(Transform{});
    QVERIFY(identity.baseMatrix.isIdentity());
    QVERIFY(identity.combinedMatrix.isIdentity());
    QCOMPARE(identity.scaleX, 1.0);
    QCOMPARE(identity.scaleY, 1.0);
    QCOMPARE(identity.offsetX + identity.offsetY + identity.rotation, 0.0);
    QVERIFY(!identity.flipAxes && !identity.rotateFirst);

    // a, b, c, d, e, f are m11, m21, m12, m22, dx, dy.
    Transform record{{1, 2, 3, 4, 5, 6}, 7, 8, 9, 10, 11, true, false, {12, 13, 14, 15, 16, 17}};
    const TransformMatrices matrices = Calibration::fromCameraTransform(record);
    // Each number in the record is different, so two swapped fields cannot cancel out. The 2 in
    // second place must arrive in m21 and the 3 in third place in m12.
    QCOMPARE(matrices.baseMatrix.m21(), 2.0 / 32768);
    QCOMPARE(matrices.baseMatrix.m12(), 3.0 / 32768);
    QCOMPARE(matrices.combinedMatrix.m11(), 12.0 / 32768);
    QCOMPARE(matrices.combinedMatrix.dy(), 17.0 / 32768);
    QCOMPARE(matrices.offsetX, 9.0 / 32768);
    QVERIFY(matrices.flipAxes && !matrices.rotateFirst);
    // The numbers are small and positive, so nothing is lost to the rounding of negative values
    // and the record must come back unchanged.
    QCOMPARE(Calibration::toCameraTransform(matrices), record);
    std::int32_t values[6];
    Calibration::toFixedMatrix(matrices.baseMatrix, values);
    QCOMPARE(QList<int>(std::begin(values), std::end(values)), QList<int>({1, 2, 3, 4, 5, 6}));
}

void CalibrationModelTest::overflowWarningFromAnotherThreadIsShownOnTheGuiThread()
{
    Transform record;
    record.BaseMatrix[0] = 16776705;
    std::thread connecting([&] { Calibration::fromCameraTransform(record); });
    // Joining first makes sure the conversion has finished, so the empty prompt list below shows
    // that the box is waiting for the event loop and not that the thread has yet to run.
    connecting.join();
    QVERIFY(m_prompter->prompts.isEmpty()); // queued, not shown on that thread
    // QTRY_COMPARE keeps processing events while it waits, and that delivers the queued box on
    // this thread.
    QTRY_COMPARE(m_prompter->prompts.size(), 1);
    QCOMPARE(m_prompter->prompts[0].title, QStringLiteral("Overflow"));
    QCOMPARE(m_prompter->offGuiThread, 0);
}

void CalibrationModelTest::databaseNoticeReloadsOnTheGuiThread()
{
    Calibration calibration(*m_client, *m_changes);
    auto config = m_client->databaseConfig();
    // The first entry is one step above the camera's limit, so a reload would show itself twice,
    // by a changed matrix and by an overflow box.
    config.transform.CombinedMatrix = {16776705, 0, 0, 32768, 0, 0};
    // Kind 6 alone does not reload: the transform step stores its value itself.
    m_client->setDatabaseConfig(config);
    // A reload would be queued, so the events must be processed before the next comparison can
    // show that none was asked for.
    QCoreApplication::processEvents();
    QCOMPARE(calibration.transform(), Calibration::fromCameraTransform(Transform{}));
    // Kind 3 from the connecting thread: the reload, and its box, happen on the GUI thread.
    std::thread connecting(
        [&] { m_client->notify(quorva::com::client::UpdateEvent::DatabaseChanged); });
    connecting.join();
    QVERIFY(m_prompter->prompts.isEmpty());
    QTRY_COMPARE(calibration.transform().combinedMatrix.m11(), 16776705.0 / 32768);
    QCOMPARE(m_prompter->prompts.size(), 1);
    QCOMPARE(m_prompter->prompts[0].title, QStringLiteral("Overflow"));
    QCOMPARE(m_prompter->offGuiThread, 0);
}

void CalibrationModelTest::calibrationPointsInOneObject_data()
{
    QTest::addColumn<QList<Mark>>("marks");
    QTest::addColumn<bool>("found");
    const QList<Mark> ten = tenMarks();
    QTest::newRow("ten marks") << ten << true;
    // Dropping the last mark leaves O, X and the Y mark in place, so the count of ten is what
    // refuses this object.
    QTest::newRow("nine marks never") << ten.mid(0, 9) << false;
    // |OX| is 0.4: a tenth is 0.04.
    QTest::newRow("mid mark just inside a tenth") << tenMarks({-0.2, 0.3}, 0.4, 2, 0.0399) << true;
    // Mark 2 is the midpoint between O and X. The additional 1/16384 is one step of the packed
    // coordinates, a margin against their rounding.
    QTest::newRow("mid mark exactly a tenth off")
        << tenMarks({-0.2, 0.3}, 0.4, 2, 0.04 + 1.0 / 16384) << false;
    QList<Mark> fourthLongestOrigin = ten;
    fourthLongestOrigin[0].length = 4000;
    for (int i : {1, 5, 9}) {
        fourthLongestOrigin[i].length = 6000;
    }
    QTest::newRow("origin only the fourth-longest") << fourthLongestOrigin << false;
    QList<Mark> crowded = ten;
    crowded[7].length = 100; // the Y-axis mark
    // Seven more contours make 17, one too many for the 16 longest. The Y mark, cut to length 100,
    // is the shortest and so the one left out.
    for (int i = 0; i < 7; ++i) {
        crowded.append({0.6 + 0.01 * i, -0.4, 3000});
    }
    QTest::newRow("Y mark outside the 16 longest") << crowded << false;
    // This list still has 17 contours. With the Y mark back at 5000, the one left out is an added
    // contour of length 3000, which the pattern does not need.
    QList<Mark> sixteen = crowded;
    sixteen[7].length = 5000;
    QTest::newRow("Y mark among the 16 longest") << sixteen << true;
}

void CalibrationModelTest::calibrationPointsInOneObject()
{
    QFETCH(QList<Mark>, marks);
    QFETCH(bool, found);
    // The object is placed away from the image centre on purpose: a search that forgot to add the
    // object's position would give points that are off by 0.1 in x and y.
    const auto object = patternObject({0.1, 0.1}, marks);
    // (9, 9) lies far outside the image, so it shows whether the search wrote to its output
    // arguments.
    QPointF o(9, 9), x(9, 9), y(9, 9);
    QCOMPARE(Calibration::findCalibrationPoints(object, o, x, y), found);
    if (found) {
        // These are the places of marks 0, 4 and 7 for the default O and scale, so a row that
        // expects success has to keep both at their defaults.
        QVERIFY(near(o, {-0.2, 0.3}));
        QVERIFY(near(x, {0.2, 0.3}));
        QVERIFY(near(y, {-0.2, 0.0}));
    } else {
        QCOMPARE(o, QPointF(9, 9)); // untouched
    }
}

void CalibrationModelTest::firstQualifyingObjectGivesThePoints()
{
    Calibration calibration(*m_client, *m_changes);
    auto frame = std::make_unique<quorva::analysis::Frame>();
    // The first object has nine marks and the next two both qualify, so the result shows that the
    // search passes over the first and stops at the second.
    frame->ObjectCount = 3;
    frame->Objects[0] = patternObject({0, 0}, tenMarks().mid(0, 9));
    frame->Objects[1] = patternObject({0, 0}, tenMarks({-0.5, 0.4}, 0.3));
    frame->Objects[2] = patternObject({0, 0}, tenMarks({0.1, 0.5}, 0.3));
    QVERIFY(calibration.findPattern(*frame));
    QVERIFY(near(calibration.patternPoints().origin, {-0.5, 0.4}));
    // A failed search keeps the points.
    frame->ObjectCount = 1;
    QVERIFY(!calibration.findPattern(*frame));
    // X of the second object is -0.5 + 0.3 = -0.2 in x, left over from the successful search.
    QVERIFY(near(calibration.patternPoints().xAxisPoint, {-0.2, 0.4}));
}

void CalibrationModelTest::imageToPatternMapsTheMarks_data()
{
    QTest::addColumn<bool>("invertX");
    QTest::addColumn<bool>("invertY");
    QTest::newRow("plain") << false << false;
    QTest::newRow("x inverted") << true << false;
    QTest::newRow("both inverted") << true << true;
}

void CalibrationModelTest::imageToPatternMapsTheMarks()
{
    QFETCH(bool, invertX);
    QFETCH(bool, invertY);
    // X to the lower right of O; the Y mark a quarter turn counter-clockwise on the image.
    const Calibration::PatternPoints points{{0.1, -0.2}, {0.4, 0.2}, {0.1 + 0.3, -0.2 - 0.225}};
    // From O, X lies at (0.3, 0.4), length 0.5, and the Y mark at (0.3, -0.225), length 0.375.
    // They are perpendicular, and the second is three quarters of the first, yet it maps to y = 1:
    // the pattern's y unit is 0.75 |OX|. These points never pass through packed coordinates, so
    // the tolerance can be tiny.
    const QTransform m = Calibration::imageToPattern(points, invertX, invertY);
    QVERIFY(near(m.map(points.origin), {0, 0}, 1e-12));
    QVERIFY(near(m.map(points.xAxisPoint), {invertX ? -1.0 : 1.0, 0}, 1e-12));
    QVERIFY(near(m.map(points.yAxisPoint), {0, invertY ? -1.0 : 1.0}, 1e-12));
}

void CalibrationModelTest::calibrateReportsOnlyWhatHappened_data()
{
    QTest::addColumn<bool>("pattern");
    QTest::addColumn<QString>("answer"); // "ok", "cancel"
    QTest::addColumn<double>("length");  // mm between O and X
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<int>("steps");
    const QString success = QStringLiteral("information: Calibration successful: Calibration "
                                           "successful.");
    // 100 mm over |OX| = 0.4 gives 250 mm per image unit, well inside the camera's limit of about
    // 512.
    QTest::newRow("accepted") << true << "ok" << 100.0 << QStringList{success} << 1;
    QTest::newRow("cancelled") << true << "cancel" << 100.0 << QStringList{} << 0;
    // |OX| is 0.4 image units: 500 mm over it is 1250 mm per image unit, beyond the camera.
    QTest::newRow("result beyond the camera's range")
        << true << "ok" << 500.0
        << QStringList{"critical: Error: Transformation is to big to be represented by the "
                       "camera."}
        << 0;
    QTest::newRow("no pattern")
        << false << "ok" << 100.0
        << QStringList{"critical: Error: Could not identify all required calibration points. "
                       "Assure that all required pattern objects are visible on the image."}
        << 0;
}

void CalibrationModelTest::calibrateReportsOnlyWhatHappened()
{
    QFETCH(bool, pattern);
    QFETCH(QString, answer);
    QFETCH(double, length);
    QFETCH(QStringList, prompts);
    QFETCH(int, steps);
    Calibration calibration(*m_client, *m_changes);
    auto frame = std::make_unique<quorva::analysis::Frame>();
    frame->ObjectCount = 1;
    // Nine marks are one too few for the search, so calibrate() must report the missing points
    // without opening the dialog.
    frame->Objects[0] = patternObject({0, 0}, tenMarks().mid(0, pattern ? 10 : 9));
    bool dialogShown = false;
    // calibrate() blocks in the modal dialog until it is answered, so the answer has to be
    // scheduled before the call. The timer then fires inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<CalibrationDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialogShown = true;
        dialog->findChild<QDoubleSpinBox*>("lengthSpin")->setValue(length);
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QTest::mouseClick(
            buttons->button(answer == "ok" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
            Qt::LeftButton);
    });
    calibration.calibrate(*frame, false, false);
    // Without this check, a row that expects no prompts and no steps would also pass if the dialog
    // had never opened.
    QCOMPARE(dialogShown, pattern);
    QCOMPARE(m_prompter->lines(), prompts);
    QCOMPARE(m_undo->count(), steps);
    if (steps == 1) {
        // O maps to the robot origin and X to (L, 0); scales 1, no offsets, rotation or flags.
        const TransformMatrices value = calibration.transform();
        // One step of 1/16384 in the packed marks is about 0.015 mm at 250 mm per image unit,
        // which is why the tolerance is as wide as 0.05.
        QVERIFY(near(value.combinedMatrix.map(QPointF(-0.2, 0.3)), {0, 0}, 0.05));
        QVERIFY(near(value.combinedMatrix.map(QPointF(0.2, 0.3)), {length, 0}, 0.05));
        QCOMPARE(value.baseMatrix, value.combinedMatrix);
        QCOMPARE(value.scaleX, 1.0);
        QVERIFY(!value.flipAxes && !value.rotateFirst);
        // The client holds the fixed-point form of the same value, so an accepted calibration has
        // to reach the client as well as the model.
        QCOMPARE(m_client->databaseConfig().transform, Calibration::toCameraTransform(value));
    } else {
        QCOMPARE(m_client->databaseConfig().transform, Transform{});
    }
}

void CalibrationModelTest::dialogStartsWithTheManualMethod()
{
    const QTransform m(2, 0.5, -0.5, 2, 0.1, 0.2);
    CalibrationDialog dialog(m);
    auto* length = dialog.findChild<QDoubleSpinBox*>("lengthSpin");
    auto* originX = dialog.findChild<QDoubleSpinBox*>("originXSpin");
    QVERIFY(dialog.findChild<QRadioButton*>("manualButton")->isChecked());
    QCOMPARE(length->value(), 100.0);
    QVERIFY(length->isEnabled());
    QVERIFY(!originX->isEnabled());
    // QTransform products apply the left factor first: image to pattern, then pattern to
    // millimetres. The y scale is 75 for a length of 100 because the pattern's y unit is three
    // quarters of |OX|.
    QCOMPARE(dialog.imageToRobot(), m * QTransform(100, 0, 0, 75, 0, 0));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Transformation Setup"));
    QCOMPARE(dialog.size(), QSize(630, 257));
}

void CalibrationModelTest::dialogAutomaticMethod_data()
{
    QTest::addColumn<QPointF>("o");
    QTest::addColumn<QPointF>("x");
    QTest::addColumn<double>("theta");
    QTest::newRow("defaults") << QPointF(0, 0) << QPointF(100, 0) << 0.0;
    QTest::newRow("X up the robot y axis") << QPointF(0, 0) << QPointF(0, 100) << 90.0;
    QTest::newRow("X down the robot y axis") << QPointF(0, 0) << QPointF(0, -100) << -90.0;
    QTest::newRow("X behind O") << QPointF(0, 0) << QPointF(-100, 0) << 180.0;
    // From O to X is (60, 80): the length is 100 and the angle atan2(80, 60) is about 53.13
    // degrees.
    QTest::newRow("moved and turned") << QPointF(20, -30) << QPointF(80, 50) << 53.13010235;
}

void CalibrationModelTest::dialogAutomaticMethod()
{
    QFETCH(QPointF, o);
    QFETCH(QPointF, x);
    QFETCH(double, theta);
    const QTransform m(1.5, 0, 0, 1.5, -0.3, 0.1);
    CalibrationDialog dialog(m);
    // The method is chosen before the points are entered, as the origin fields are disabled while
    // the manual method is active.
    dialog.findChild<QRadioButton*>("automaticButton")->setChecked(true);
    dialog.findChild<QDoubleSpinBox*>("originXSpin")->setValue(o.x());
    dialog.findChild<QDoubleSpinBox*>("originYSpin")->setValue(o.y());
    dialog.findChild<QDoubleSpinBox*>("xPointXSpin")->setValue(x.x());
    dialog.findChild<QDoubleSpinBox*>("xPointYSpin")->setValue(x.y());
    const double d = std::hypot(x.x() - o.x(), x.y() - o.y());
    QTransform rotation;
    rotation.rotate(theta);
    // Read from left to right: image to pattern, scale by the distance between O and X, turn by
    // theta, then shift to O. Shifting before the turn would rotate O's offset as well.
    const QTransform expected =
        m * QTransform(d, 0, 0, 0.75 * d, 0, 0) * rotation * QTransform(1, 0, 0, 1, o.x(), o.y());
    const QTransform result = dialog.imageToRobot();
    // The inverse takes pattern points back to the image, so the dialog's result can be tested at
    // O, X and the Y mark by their pattern coordinates.
    const QTransform inverse = m.inverted();
    // Pattern (1, 0) lands on X, (0, 1) a quarter turn counter-clockwise at 0.75 d.
    QVERIFY(near(result.map(inverse.map(QPointF(0, 0))), o, 1e-6));
    QVERIFY(near(result.map(inverse.map(QPointF(1, 0))), x, 1e-6));
    const QPointF yMark = result.map(inverse.map(QPointF(0, 1)));
    // A quarter turn counter-clockwise takes (dx, dy) to (-dy, dx). In the last row (60, 80)
    // becomes (-80, 60), and 0.75 of that added to (20, -30) gives (-40, 15).
    QVERIFY(near(yMark, o + 0.75 * QPointF(-(x.y() - o.y()), x.x() - o.x()), 1e-6));
    QVERIFY(near(result.map(QPointF(0.7, -0.2)), expected.map(QPointF(0.7, -0.2)), 1e-6));
    // Back to manual: the length counts again.
    dialog.findChild<QRadioButton*>("manualButton")->setChecked(true);
    QCOMPARE(dialog.imageToRobot(), m * QTransform(100, 0, 0, 75, 0, 0));
}

void CalibrationModelTest::dialogRefusesXOnO()
{
    CalibrationDialog dialog(QTransform{});
    auto* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    dialog.findChild<QRadioButton*>("automaticButton")->setChecked(true);
    // By default O is (0, 0) and X is (100, 0), so the automatic method starts out acceptable.
    QVERIFY(ok->isEnabled());
    dialog.findChild<QDoubleSpinBox*>("xPointXSpin")->setValue(0.0);
    QVERIFY(!ok->isEnabled());
    const QTransform before = dialog.imageToRobot();
    // With X on O the distance is zero. The matrix must stay finite even then, although OK is
    // disabled.
    QVERIFY(std::isfinite(before.m11()));
    dialog.findChild<QDoubleSpinBox*>("xPointYSpin")->setValue(5.0);
    QVERIFY(ok->isEnabled());
    // X goes back onto O first, so that the switch to the manual method, and not a valid pair of
    // points, is what enables OK again.
    dialog.findChild<QDoubleSpinBox*>("xPointYSpin")->setValue(0.0);
    // The manual method never depends on O and X.
    dialog.findChild<QRadioButton*>("manualButton")->setChecked(true);
    QVERIFY(ok->isEnabled());
}

void CalibrationModelTest::lensPatternSearch_data()
{
    QTest::addColumn<int>("objects");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<int>("variant"); // 0 plain, 1 same distance twice, 2 arm bent by 9.9
                                      // degrees, 3 arm bent by 10.5 degrees, 4 counts 4/3/3/2
    QTest::addColumn<bool>("found");
    QTest::newRow("9 objects, 2 per arm") << 9 << QPointF() << 0 << true;
    QTest::newRow("25 objects, 6 per arm") << 25 << QPointF() << 0 << true;
    QTest::newRow("8 objects") << 8 << QPointF() << 0 << false;
    // A pattern is a centre and four equal arms, 4n + 1 objects. Neither 8, 10 nor 12 has that
    // form.
    QTest::newRow("10 objects") << 10 << QPointF() << 0 << false;
    QTest::newRow("12 objects") << 12 << QPointF() << 0 << false;
    QTest::newRow("centre at exactly 1/128") << 9 << QPointF(128.0 / 16384, 0) << 0 << true;
    // One step in y lengthens the offset from 128 steps to about 128.004, and that is already
    // refused, while exactly 128 in the row above passes.
    QTest::newRow("centre beyond 1/128") << 9 << QPointF(128.0 / 16384, 1.0 / 16384) << 0 << false;
    QTest::newRow("two marks at one distance") << 13 << QPointF() << 1 << false;
    QTest::newRow("arm bent by less than 10 degrees") << 13 << QPointF() << 2 << true;
    QTest::newRow("arm bent by more than 10 degrees") << 13 << QPointF() << 3 << false;
    // 4 + 3 + 3 + 2 marks and the centre make 13, a valid total, so the uneven quadrants must be
    // the reason for refusing.
    QTest::newRow("marks 4, 3, 3, 2 per quadrant") << 13 << QPointF() << 4 << false;
}

void CalibrationModelTest::lensPatternSearch()
{
    QFETCH(int, objects);
    QFETCH(QPointF, centre);
    QFETCH(int, variant);
    QFETCH(bool, found);
    const int n = (objects - 1) / 4;
    // Totals that do not fit 4n + 1 start from the nine-object frame and are then cut or extended;
    // the others give n directly, such as 13 objects for 3 per arm.
    auto frame = evenLensFrame((objects - 1) % 4 != 0 ? 2 : n, centre);
    auto& obj = frame->Objects;
    if ((objects - 1) % 4 != 0) {
        // Extra objects (or one missing) at the end, outside the arms.
        frame->ObjectCount = static_cast<std::int16_t>(objects);
        for (int i = 9; i < objects; ++i) {
            obj[static_cast<std::size_t>(i)].Polygon.Position = q14(0.9, -0.1 * i);
        }
    } else if (variant == 1) {
        // Quadrant 0's second mark at the first one's distance: its coordinates swapped.
        obj[0].Polygon.Position = quorva::util::packPoint(1600, -800);
        // Both marks stay in the up-right quadrant, x positive and y negative, so the tie in
        // distance is what sets this frame apart. The comparison below makes sure that the tie is
        // exact in fixed point too.
        obj[1].Polygon.Position = quorva::util::packPoint(800, -1600);
        QCOMPARE(LensCorrection::fixedDistance(quorva::util::pointX(obj[0].Polygon.Position),
                                               quorva::util::pointY(obj[0].Polygon.Position)),
                 LensCorrection::fixedDistance(quorva::util::pointX(obj[1].Polygon.Position),
                                               quorva::util::pointY(obj[1].Polygon.Position)));
    } else if (variant == 2 || variant == 3) {
        // Quadrant 3's outer mark (the last object) turned about the centre.
        const double degrees = variant == 2 ? 9.9 : 10.5;
        // Quadrant 3 points along (1, 1), which is 45 degrees, so the bend is added to that. The
        // distance stays 0.45, the third mark's place in an even arm, and the angle alone decides.
        const double a = (45.0 + degrees) * 3.141592653589793 / 180.0;
        obj[static_cast<std::size_t>(objects - 1)].Polygon.Position =
            q14(0.45 * std::cos(a), 0.45 * std::sin(a));
    } else if (variant == 4) {
        frame = lensFrame(
            {QList<double>{0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {0.1, 0.2}});
    }
    LensCorrection lens(*m_client, *m_changes);
    LensCorrection::Pattern pattern;
    QCOMPARE(lens.findPattern(*frame, pattern), found);
    if (found) {
        QCOMPARE(pattern.marksPerArm, n);
        QVERIFY(near(pattern.centre, centre, 1e-9));
        // Inner and outer points are relative to the pattern's centre: the row with the centre at
        // 1/128, about 0.0078, would miss the tolerance of 0.001 if they were absolute. Quadrant 3
        // is down-right and quadrant 1 up-left, hence the signs.
        QVERIFY(near(pattern.innerPoints[3], QPointF(0.15, 0.15) / std::sqrt(2.0), 1e-3));
        QVERIFY(near(pattern.outerPoints[1], -0.15 * n * QPointF(1, 1) / std::sqrt(2.0), 1e-3));
        // 2000 (Q15) perimeters: radius 2000 / 32768 / (2 pi).
        QCOMPARE(pattern.markRadius, 2000.0 / 32768 / (2 * 3.141592653589793));
    }
}

void CalibrationModelTest::lensEstimateAndItsBound_data()
{
    QTest::addColumn<double>("outerRadius"); // of the second of two marks per arm; 0.3 is
                                             // undistorted
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("k");
    // The outer mark should lie twice as far out as the inner one. Solving r2 + k r2^3 = 2 r1 for
    // k gives zero when r1 = 0.15 and r2 = 0.3, as the spacing is already even.
    QTest::newRow("equally spaced gives 0") << 0.3 << true << 0.0;
    // k = (2 r1 - r2) / r2^3 with r1 = 0.15.
    QTest::newRow("barrel") << 0.29 << true << (0.3 - 0.29) / std::pow(0.29, 3);
    // Here the outer mark lies too far out and k turns negative: -0.01 / 0.029791 is about -0.34.
    QTest::newRow("pincushion") << 0.31 << true << (0.3 - 0.31) / std::pow(0.31, 3);
    // Fits the int32 (about 1.06) but the analyzer's factor leaves 16 bits at the corner.
    QTest::newRow("beyond the analyzer's bound")
        << 0.25 << false << (0.3 - 0.25) / std::pow(0.25, 3);
    // 0.1 / 0.008 is 12.5, while a Q30 number in an int32 ends just below 2.
    QTest::newRow("beyond the int32") << 0.2 << false << (0.3 - 0.2) / std::pow(0.2, 3);
}

void CalibrationModelTest::lensEstimateAndItsBound()
{
    QFETCH(double, outerRadius);
    QFETCH(bool, accepted);
    QFETCH(double, k);
    const QList<double> arm{0.15, outerRadius};
    auto frame = lensFrame({arm, arm, arm, arm});
    LensCorrection lens(*m_client, *m_changes);
    LensCorrection::Pattern pattern;
    QVERIFY(lens.findPattern(*frame, pattern));
    const auto estimate = LensCorrection::estimate(pattern);
    for (double value : estimate) {
        // Rounding in the packed positions is divided by r2^3: a radius off by 1/16384 at 0.29
        // shifts k by about 0.0025. The tolerance therefore has a fixed part and one that grows
        // with k.
        QVERIFY2(std::abs(value - k) < 0.02 + 0.01 * std::abs(k),
                 qPrintable(QString::number(value)));
    }
    // The ones are a mark: a refused conversion must leave the caller's coefficients as they were,
    // including those that would have fitted.
    LensCorrection::Coefficients coefficients{1, 1, 1, 1};
    QCOMPARE(LensCorrection::toCoefficients(estimate, 640, 480, coefficients), accepted);
    if (!accepted) {
        QCOMPARE(coefficients, (LensCorrection::Coefficients{1, 1, 1, 1}));
    } else {
        // 1073741824 is 2^30, the scale of Q30, with the same rule of adding a half and cutting
        // toward zero.
        QCOMPARE(coefficients[0],
                 static_cast<std::int32_t>(std::trunc(estimate[0] * 1073741824.0 + 0.5)));
    }
    // An arm's farthest mark on an image axis divides by zero: refused, never converted.
    std::array<double, 4> onAxis = estimate;
    // One bad entry out of four is enough to refuse the whole set. Infinity is tried as well as
    // NaN because a nonzero number divided by zero gives infinity and zero by zero gives NaN.
    onAxis[2] = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(!LensCorrection::toCoefficients(onAxis, 640, 480, coefficients));
    onAxis[2] = std::numeric_limits<double>::infinity();
    QVERIFY(!LensCorrection::toCoefficients(onAxis, 640, 480, coefficients));
}

void CalibrationModelTest::transformStepUndoRedo()
{
    Calibration calibration(*m_client, *m_changes);
    const TransformMatrices before = calibration.transform();
    TransformMatrices value;
    // The entries stay below the camera's limit of about 512, so the step is accepted and none of
    // the three passes below may raise a box.
    value.baseMatrix = value.combinedMatrix = QTransform(300, 10, -10, 300, 5, 6);
    QVERIFY(ChangeTransformCmd::execute(value, calibration, true));
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_undo->text(0), QStringLiteral("Change transformation"));
    QCOMPARE(calibration.transform(), value);
    QCOMPARE(m_client->databaseConfig().transform, Calibration::toCameraTransform(value));
    m_undo->undo();
    // Undo has to restore the model and the client's record together; a step that changed one of
    // them would leave the screen and the configuration apart.
    QCOMPARE(calibration.transform(), before);
    QCOMPARE(m_client->databaseConfig().transform, Transform{});
    m_undo->redo();
    QCOMPARE(m_client->databaseConfig().transform, Calibration::toCameraTransform(value));
    QVERIFY(m_prompter->prompts.isEmpty());
}

void CalibrationModelTest::transformBeyondTheCameraRangeIsNotPushed()
{
    Calibration calibration(*m_client, *m_changes);
    TransformMatrices value;
    value.baseMatrix = QTransform(300, 0, 0, 300, 0, 0);
    // The base matrix alone, at 300, is within the range. The scale of 1000 is what takes the
    // transformation beyond it, so testing the base matrix would not be enough.
    value.setParameters(1000, 1000, 0, 0, 0, false, false);
    QVERIFY(!ChangeTransformCmd::execute(value, calibration, true));
    QCOMPARE(m_undo->count(), 0);
    // A refused value must leave no trace: nothing on the undo stack and the client's record still
    // at its default.
    QCOMPARE(m_client->databaseConfig().transform, Transform{});
    QCOMPARE(m_prompter->lines(), QStringList{"critical: Error: Transformation is to big to be "
                                              "represented by the camera."});
}

void CalibrationModelTest::lensStepUndoRedoKeepsPerformFlag()
{
    LensCorrection lens(*m_client, *m_changes);
    // Four different numbers with mixed signs, so that coefficients stored in the wrong order or
    // with a lost sign are noticed.
    const LensCorrection::Coefficients value{1000, -2000, 3000, -4000};
    QVERIFY(ChangeLCParamsCmd::execute(value, lens, true));
    QCOMPARE(m_undo->text(0), QStringLiteral("Change lens correction parameters"));
    QCOMPARE(m_client->analyzerConfig().LensCorrectionParams.K1, value);
    QCOMPARE(lens.coefficients(), value);
    // Switched off meanwhile: undo restores the coefficients and leaves the switch.
    auto config = m_client->analyzerConfig();
    // The configuration is fetched again after the step, so writing it back changes the switch and
    // keeps the new coefficients.
    config.PerformLensCorrection = false;
    m_client->setAnalyzerConfig(config);
    m_undo->undo();
    QCOMPARE(m_client->analyzerConfig().LensCorrectionParams.K1, LensCorrection::Coefficients{});
    // The undo step has to write its coefficients into the current configuration. Putting back a
    // whole copy saved earlier could also bring back an old state of the switch.
    QCOMPARE(m_client->analyzerConfig().PerformLensCorrection, false);
    QCOMPARE(lens.coefficients(), LensCorrection::Coefficients{});
    m_undo->redo();
    QCOMPARE(lens.coefficients(), value);
}

void CalibrationModelTest::lensOutOfRangeIsNotPushed()
{
    LensCorrection lens(*m_client, *m_changes);
    // 0.7 (Q30) passes nowhere: the factor at a square image's corner is 2.4.
    const LensCorrection::Coefficients value{0, quorva::util::toQ30(0.7), 0, 0};
    QVERIFY(!ChangeLCParamsCmd::execute(value, lens, true));
    QCOMPARE(m_undo->count(), 0);
    QCOMPARE(m_client->analyzerConfig().LensCorrectionParams.K1, LensCorrection::Coefficients{});
    QCOMPARE(m_prompter->lines(),
             QStringList{"critical: Error: Lens correction coefficient out of range."});
}

void CalibrationModelTest::resetAlwaysPushesOneStep()
{
    LensCorrection lens(*m_client, *m_changes);
    // The coefficients are already zero here, so the reset changes no value, yet it must still
    // push a step and report success.
    lens.resetParameters();
    QCOMPARE(m_undo->count(), 1);
    QCOMPARE(m_prompter->lines(), QStringList{"information: Reset successful: Lens correction "
                                              "parameters have been reset."});
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below, after the class definition; without it the test would not link.
DOLVANE_TEST_MAIN(CalibrationModelTest)
#include "CalibrationModelTest.moc"
