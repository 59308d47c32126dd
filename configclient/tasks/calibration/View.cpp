/*
 * Shows the client's binarized image with the calibrated grid, the axes and the pattern found in
 * the latest frame. On the notifying thread, takeFrame copies image and frame, searches for a
 * pattern and signals a change of its kind; a notice then makes the GUI thread repaint. The view's
 * mutex covers a whole copy and search as well as a whole paint, so the picture, its mapping and
 * the drawn pattern belong together. The client's data lock must be taken before this mutex, not
 * after it.
 */
#include "configclient/tasks/calibration/View.h"

#include <QEvent>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPen>
#include <array>
#include <cmath>

#include "configclient/recorder/FrameRecorder.h"
#include "configclient/tasks/calibration/Calibration.h"
#include "configclient/tasks/calibration/LensCorrection.h"
#include "configclient/tasks/calibration/Task.h"
#include "configclient/tasks/painting/Painting.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::tasks::calibration {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;

namespace {

const QColor GridColour(0, 160, 200, 128);
const QColor AxesColour(0, 160, 200, 255);
const QColor PatternMarkColour(255, 0, 255);
const QColor LensColour(0, 150, 175);

bool hasSize(const quorva::image::Image& image)
{
    return image.width() > 0 && image.height() > 0;
}

// Two decimals; a value that rounds to zero shows as 0.00, not -0.00.
QString millimetres(double value)
{
    // The test uses the rounded value: -0.004 rounds to zero and shows as 0.00, while -0.006 shows
    // as -0.01.
    const double rounded = std::round(value * 100.0) / 100.0;
    return QString::number(rounded == 0.0 ? 0.0 : value, 'f', 2);
}

QString robotText(const QPointF& robot)
{
    return QStringLiteral("(") + millimetres(robot.x()) + QStringLiteral(", ") +
           millimetres(robot.y()) + QStringLiteral(")");
}

} // namespace

View::View(Calibration& calibration, LensCorrection& lensCorrection, Task& task, Client& client,
           recorder::FrameRecorder* recorder)
    : StreamingImageView(client), m_calibration(calibration), m_lensCorrection(lensCorrection),
      m_task(task), m_frame(std::make_unique<quorva::analysis::Frame>())
{
    // The sink captures the bare pointer, so the recorder must live as long as the sink can be
    // called.
    if (recorder != nullptr) {
        // While recording, the recorder asks for this selection when recording stops.
        setRecordingMaskSink(
            [recorder](std::int32_t mask) { return recorder->keepWhileRecording(mask); });
    }
    // Comes last, because from here on noticeOf can run on another thread and needs the finished
    // members.
    listenToClient();
}

View::~View()
{
    // Must come before the mutex is taken: a notice in delivery may be waiting for the mutex, and
    // waiting for that notice while holding it would deadlock.
    stopListening();
    // A paint cannot run here (both are on the GUI thread), but a search begun before the
    // listener left finishes before the members go.
    QMutexLocker lock(&m_mutex);
}

QRectF View::imageRect() const
{
    QMutexLocker lock(&m_mutex);
    return m_transform.imageRect;
}

QRectF View::imageArea() const
{
    QMutexLocker lock(&m_mutex);
    return m_transform.widgetRect;
}

// Returns the event's kind when there is something new to paint, otherwise -1.
int View::noticeOf(const UpdateEvent& event)
{
    if (event.kind == UpdateEvent::ConnectionChanged) {
        if (!connected()) {
            // Waits for a running paint, so the pattern kind does not change halfway through it.
            QMutexLocker lock(&m_mutex);
            m_patternState.store(NoPattern);
            // Emitted even if no pattern was shown before, unlike in takeFrame, which reports only
            // changes.
            emit patternFound(NoPattern);
            return event.kind;
        }
        if (shown()) {
            // The request reads the client's copies under dataLock: not under the view's mutex.
            requestStreaming();
        }
    } else if (event.kind == UpdateEvent::NewData && (shown() || recorded())) {
        // Frames that come faster than the view paints cost one copy and search each, one
        // event.
        takeFrame();
        return event.kind;
    }
    return -1;
}

void View::takeFrame()
{
    // The notifier holds dataLock already (re-entrant); the order dataLock, then the view's
    // mutex, is the view's only one.
    quorva::concurrent::Lock data(m_client.dataLock);
    QMutexLocker lock(&m_mutex);
    const quorva::image::Image& image = m_client.binarizedImage;
    // Must run before m_image is replaced, since it compares the new size with the old one. An
    // image without a size leaves the last mapping in place.
    if (hasSize(image) &&
        (image.width() != m_image.width() || image.height() != m_image.height())) {
        m_transform.imageRect = imageRectOf(image.width(), image.height());
        m_transform.update();
    }
    m_image = image;
    *m_frame = m_client.frame;
    int state = NoPattern;
    // The coordinate-system pattern takes precedence; the lens search runs only when the first one
    // fails. Both store what they found in their own objects, where the paint reads it while the
    // view's mutex keeps the next search of this view out.
    if (m_calibration.findPattern(*m_frame)) {
        state = CoordinateSystemPattern;
    } else if (m_lensCorrection.findPattern(*m_frame)) {
        state = LensPattern;
    }
    // A lens pattern that stays in sight over a hundred frames is signalled once.
    if (state != m_patternState.load()) {
        m_patternState.store(state);
        emit patternFound(state);
    }
}

void View::customEvent(QEvent* event)
{
    if (m_notices.take(event)) {
        // Only schedules a paint, which then shows whatever frame is the latest by that time.
        update();
        return;
    }
    QWidget::customEvent(event);
}

void View::paintEvent(QPaintEvent*)
{
    // Held to the end, so takeFrame cannot swap the image or the mapping between two drawing
    // steps.
    QMutexLocker lock(&m_mutex);
    painting::ViewPainter viewPainter;
    const PaintSource source = beginImagePaint(viewPainter);
    if (source == PaintSource::Nothing) {
        return;
    }
    // The image goes first, because everything after it is drawn on top.
    painting::drawCameraImage(viewPainter, m_image);
    if (m_task.showGrid || m_task.showCSAxes) {
        // As the camera computes it: through the fixed-point record.
        const auto matrix =
            Calibration::toCameraTransform(m_calibration.transform()).CombinedMatrix;
        if (m_task.showGrid) {
            painting::drawGridLines(viewPainter, matrix, GridColour, m_task.gridSize);
        }
        if (m_task.showCSAxes) {
            painting::drawCoordinateAxes(viewPainter, matrix, AxesColour);
        }
    }
    if (m_task.showImgAxes) {
        drawImageAxes(viewPainter);
    }
    const int state = m_patternState.load();
    if (state == CoordinateSystemPattern) {
        drawCoordinateSystemPattern(viewPainter);
    } else if (state == LensPattern) {
        drawLensPattern(viewPainter);
    }
    if (source == PaintSource::Record) {
        painting::drawFrameRect(viewPainter);
    }
}

void View::drawImageAxes(painting::ViewPainter& viewPainter)
{
    const double w = m_transform.widgetRect.width();
    const double h = m_transform.widgetRect.height();
    // The lines use whole pixels while the mark keeps the fraction: a width of 641 puts the line
    // at 320 and the mark at 320.5.
    const int cx = static_cast<int>(w / 2);
    const int cy = static_cast<int>(h / 2);
    painting::drawCalibrationMark(viewPainter, Qt::green, QString(), QPointF(w / 2, h / 2));
    QPainter& painter = viewPainter.painter;
    // Saved and restored so that the green pen does not carry over to later drawing.
    painter.save();
    painter.setPen(QPen(Qt::green));
    painter.drawLine(cx, 0, cx, static_cast<int>(h));
    painter.drawLine(0, cy, static_cast<int>(w), cy);
    painter.restore();
}

void View::drawCoordinateSystemPattern(painting::ViewPainter& viewPainter)
{
    const Calibration::PatternPoints found = m_calibration.patternPoints();
    const QTransform toRobot = m_calibration.transform().combinedMatrix;
    // Each point is mapped twice from image units: to robot coordinates for its label and to
    // widget pixels for its place.
    for (const QPointF& point : {found.origin, found.xAxisPoint, found.yAxisPoint}) {
        painting::drawCalibrationMark(viewPainter, PatternMarkColour, robotText(toRobot.map(point)),
                                      m_transform.imageToWidget.map(point));
    }
}

void View::drawLensPattern(painting::ViewPainter& viewPainter)
{
    const LensCorrection::Pattern marks = m_lensCorrection.pattern();
    // Image units count half the image width as 1.0, hence the 0.5: a radius of 0.05 on an area
    // 800 pixels wide is 20 pixels.
    const double radius = marks.markRadius * m_transform.widgetRect.width() * 0.5;
    QPainter& painter = viewPainter.painter;
    painter.save();
    painter.setPen(QPen(QBrush(LensColour), 2, Qt::DashLine));
    QColor fill = LensColour;
    fill.setAlpha(64);
    painter.setBrush(QBrush(fill, Qt::SolidPattern));
    for (int q = 0; q < 4; ++q) {
        // Starts at 1 because 0 would be the centre mark. With the centre at (0, 0) and the
        // nearest mark at (0.1, 0.1), the third is drawn at (0.3, 0.3); the gap to the mark in the
        // image shows the distortion.
        for (int j = 1; j <= marks.marksPerArm; ++j) {
            // Where the j-th mark of the arm would lie without distortion.
            const QPointF image = marks.centre + static_cast<double>(j) *
                                                     marks.innerPoints[static_cast<std::size_t>(q)];
            const QPointF widget = m_transform.imageToWidget.map(image);
            painting::drawCalibrationMark(viewPainter, LensColour, QString(), widget);
            painter.drawEllipse(widget, radius, radius);
        }
    }
    painter.restore();
}

} // namespace dolvane::tasks::calibration
