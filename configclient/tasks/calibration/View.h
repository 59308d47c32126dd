#pragma once

#include <QMutex>
#include <QPointF>
#include <QRectF>
#include <atomic>
#include <cstdint>
#include <memory>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "configclient/tasks/StreamingImageView.h"
#include "vision/analysis/Frame.h"
#include "vision/image/Image.h"

namespace dolvane::recorder {
class FrameRecorder;
}

namespace dolvane::tasks::painting {
struct ViewPainter;
}

namespace dolvane::tasks::calibration {

class Calibration;
class LensCorrection;
class Task;

// The picture of the calibration task (shared with its sub-task "Modify"): the binarized image
// of the connected server (or of a replayed record) with the calibrated grid and axes, the
// image's centre lines and the pattern found in the latest frame: the three marks of a
// coordinate-system pattern with their robot coordinates, or where the marks of a lens pattern
// would lie without distortion. It asks the server for the binarized image and the frame.
//
// Threads: noticeOf runs on the notifying thread; a new frame is copied and searched there (the
// client's dataLock is held by the notifier, so the order is dataLock, then the view's mutex;
// the view never takes dataLock while it holds its mutex; the mapping, m_transform, is guarded by
// the mutex). The paint holds the mutex throughout and runs on the GUI thread, as do the display
// options and the calibration's transform that it reads. patternFound reaches the controller on the
// GUI thread by Qt's queued delivery.
class View : public StreamingImageView {
    Q_OBJECT

public:
    // Binarized image and frame.
    static constexpr std::int32_t StreamingMask = 6;
    static constexpr int NoPattern = 0;
    static constexpr int CoordinateSystemPattern = 1;
    static constexpr int LensPattern = 2;

    // While the recorder (if any) records, it keeps the view's streaming request for when
    // recording stops.
    View(Calibration& calibration, LensCorrection& lensCorrection, Task& task,
         quorva::com::client::Client& client, recorder::FrameRecorder* recorder);
    // Stops listening, waiting for a notice another thread is delivering, and for a paint or a
    // frame search in progress.
    ~View() override;

    int patternState() const { return m_patternState.load(); }
    // Image rectangle of the mapping (image units); follows the binarized image's aspect.
    QRectF imageRect() const;
    // The image area of the last layout (widget pixels).
    QRectF imageArea() const;

    // Asks for the binarized image and the frame (through the recorder while it records).
    void requestStreaming() { sendStreamingConfig(); }

signals:
    // The pattern kind changed (NoPattern, CoordinateSystemPattern, LensPattern).
    void patternFound(int status);

protected:
    void customEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    std::int32_t streamingMask() const override { return StreamingMask; }
    int noticeOf(const quorva::com::client::UpdateEvent& event) override;

private:
    void takeFrame();
    void drawImageAxes(painting::ViewPainter& viewPainter);
    void drawCoordinateSystemPattern(painting::ViewPainter& viewPainter);
    void drawLensPattern(painting::ViewPainter& viewPainter);

    Calibration& m_calibration;
    LensCorrection& m_lensCorrection;
    Task& m_task;

    mutable QMutex m_mutex;
    quorva::image::Image m_image;                     // m_mutex
    std::unique_ptr<quorva::analysis::Frame> m_frame; // m_mutex
    std::atomic<int> m_patternState{NoPattern};
};

} // namespace dolvane::tasks::calibration
