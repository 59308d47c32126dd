#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "configclient/tasks/FrameObjectsView.h"
#include "vision/analysis/ClippingFrameConfig.h"
#include "vision/analysis/Frame.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/analysis/RegionOfInterest.h"
#include "vision/database/Matchings.h"
#include "vision/database/Transform.h"

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks::painting {
struct ObjectLabel;
struct ViewPainter;
} // namespace dolvane::tasks::painting

namespace dolvane::tasks::recognition {

class Task;

// The result picture of the task "Object Recognition": the objects of each streamed frame with
// their contours, boxes, Fourier outlines, cuts and matching labels, the world grid and axes,
// the region of interest, the clipping frame (edited here with the mouse) and a statistics box,
// as the task's view settings choose.
//
// Threads: noticeOf runs on the notifying thread and only posts events (and asks for the stream
// parts on a connection); everything else runs on the GUI thread. A paint holds the client's
// dataLock only while it copies the frame, the matchings, the transform matrix and the region of
// interest; the picture is drawn from these copies (paintPicture).
class View : public FrameObjectsView {
    Q_OBJECT

public:
    View(Task& task, quorva::com::client::Client& client, project::ConfigurationChanges& changes);
    ~View() override;

    // The six lines of the statistics box.
    static QStringList statisticsLines(const quorva::analysis::Frame& frame,
                                       const quorva::database::Matchings& matchings);

    const quorva::analysis::ClippingFrameConfig& clippingFrame() const { return m_clippingFrame; }
    int hoverBands() const { return m_hoverBands; }
    int hoveredEdge() const { return m_hoveredEdge; }
    int draggedEdge() const { return m_draggedEdge; }
    // The matching labels' boxes of the last paint, in widget pixels.
    const QList<QRectF>& labelBoxes() const { return m_labelBoxes; }

protected:
    int noticeOf(const quorva::com::client::UpdateEvent& event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void updateHover(const QPointF& cursor);
    void updateClippingHover(quorva::analysis::PackedPoint point);
    void pushClippingFrameCommand(const QString& text);
    void drawFrame(painting::ViewPainter& viewPainter, bool isRecorded) override;
    // The labels placed beside their objects without overlapping each other or (when shown) the
    // statistics box, in a smaller font where the view is too crowded.
    void drawLabels(painting::ViewPainter& viewPainter,
                    const std::vector<painting::ObjectLabel>& labels, bool besideStatistics);
    void drawStatistics(painting::ViewPainter& viewPainter);
    void drawRoiOverlay(painting::ViewPainter& viewPainter);
    void drawClippingFrame(painting::ViewPainter& viewPainter);
    // Millimetre distance of two widget points in the world frame.
    double worldDistance(const QPointF& a, const QPointF& b) const;

    Task& m_task;
    project::ConfigurationChanges& m_changes;
    quorva::analysis::ClippingFrameConfig m_clippingFrame;
    int m_hoverBands = 0;
    int m_hoveredEdge = 0;
    int m_draggedEdge = 0;
    // The transform matrix, region of interest and announced image width the paint copied
    // with the frame.
    quorva::database::Transform::Matrix m_matrix = quorva::database::Transform::Identity;
    quorva::analysis::RegionOfInterest m_roi;
    int m_announcedWidth = 0;
    QList<QRectF> m_labelBoxes;
};

} // namespace dolvane::tasks::recognition
