#pragma once

#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "client/gui/ImageViewTransform.h"
#include "configclient/tasks/RecordingMaskSink.h"
#include "vision/analysis/ClippingFrameConfig.h"
#include "vision/analysis/Frame.h"
#include "vision/database/Matchings.h"
#include "vision/database/Transform.h"
#include "vision/util/Listener.h"

class QUndoStack;

namespace dolvane::tasks::painting {
struct ViewPainter;
}

namespace dolvane::tasks::recognition {

class Task;

// The result picture of the task "Object Recognition": the objects of each streamed frame with
// their contours, boxes, Fourier outlines, cuts and matching labels, the world grid and axes,
// the region of interest, the clipping frame (edited here with the mouse) and a statistics box,
// as the task's view settings choose. It asks the server for the frame and matchings only.
//
// Threads: onEvent runs on the notifying thread and only posts events (and asks for the stream
// parts on a connection); everything else runs on the GUI thread. A paint holds the client's
// dataLock only while it copies the frame, the matchings and the transform matrix.
class View : public QWidget, public quorva::util::Listener<quorva::com::client::UpdateEvent> {
    Q_OBJECT

public:
    static constexpr std::int32_t StreamingMask = 12; // frame and matchings

    View(Task& task, quorva::com::client::Client& client, QUndoStack& undoStack);
    ~View() override;

    // Asks a connected server for the frame and matchings (through the sink while the frame
    // recorder records).
    void sendStreamingConfig();
    void setRecordingMaskSink(dolvane::tasks::RecordingMaskSink sink)
    {
        m_recordingMaskSink = std::move(sink);
    }

    // The widget point as a Q14 image point, or nothing when it lies outside the image area
    // (the margins beside or below the fitted picture have no image point).
    std::optional<quorva::analysis::PackedPoint> imagePoint(const QPointF& widgetPoint) const;

    // The six lines of the statistics box.
    static QStringList statisticsLines(const quorva::analysis::Frame& frame,
                                       const quorva::database::Matchings& matchings);

    std::int32_t hoveredObjectId() const { return m_hoveredObjectId; }
    const quorva::analysis::ClippingFrameConfig& clippingFrame() const { return m_clippingFrame; }
    int hoverBands() const { return m_hoverBands; }
    int hoveredEdge() const { return m_hoveredEdge; }
    int draggedEdge() const { return m_draggedEdge; }
    const quorva::gui::ImageViewTransform& transform() const { return m_transform; }
    int imageWidth() const { return m_imageWidth; }
    int imageHeight() const { return m_imageHeight; }

    void onEvent(const quorva::com::client::UpdateEvent& event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    bool connected() const;
    bool recorded() const;
    void setImageSize(int width, int height);
    void fitTransform();
    void updateHover(const QPointF& cursor);
    void updateClippingHover(quorva::analysis::PackedPoint point);
    void pushClippingFrameCommand(const QString& text);
    void drawStatistics(painting::ViewPainter& viewPainter);
    void drawRoiOverlay(painting::ViewPainter& viewPainter);
    void drawClippingFrame(painting::ViewPainter& viewPainter);
    // Millimetre distance of two widget points in the world frame.
    double worldDistance(const QPointF& a, const QPointF& b) const;

    Task& m_task;
    quorva::com::client::Client& m_client;
    dolvane::tasks::RecordingMaskSink m_recordingMaskSink;
    QUndoStack& m_undoStack;
    std::int32_t m_hoveredObjectId = -1;
    quorva::gui::ImageViewTransform m_transform;
    int m_imageWidth = 640;
    int m_imageHeight = 480;
    quorva::analysis::ClippingFrameConfig m_clippingFrame;
    int m_hoverBands = 0;
    int m_hoveredEdge = 0;
    int m_draggedEdge = 0;
    std::atomic<bool> m_visible{false};
    // The paint's copies (kept between paints so a frame's point pool is not rebuilt each time).
    std::unique_ptr<quorva::analysis::Frame> m_frame;
    quorva::database::Matchings m_matchings;
    quorva::database::Transform::Matrix m_matrix = quorva::database::Transform::Identity;
};

} // namespace dolvane::tasks::recognition
