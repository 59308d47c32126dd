#pragma once

#include <QPointF>
#include <cstdint>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "configclient/tasks/FrameObjectsView.h"
#include "vision/database/Transform.h"

namespace dolvane::tasks::database {

class Task;

// The view of the task "Database": the objects of each streamed frame filled in the colours of
// their matching, the world axes and the number of objects. The object under the pointer is
// highlighted; a click selects it for "Create Template", which the context menu offers.
//
// Threads: noticeOf runs on the notifying thread and only posts an event (and asks for the stream
// parts on a connection); everything else runs on the GUI thread with copies taken under the
// client's dataLock, from which the picture is drawn (paintPicture).
class View : public FrameObjectsView {
public:
    View(Task& task, quorva::com::client::Client& client);
    ~View() override;

protected:
    int noticeOf(const quorva::com::client::UpdateEvent& event) override;
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The ID of the last object of the client's current frame under the widget point; -1 none.
    std::int32_t objectIdAt(const QPointF& widgetPoint);
    void setSelection(std::int32_t id);
    void drawFrame(painting::ViewPainter& viewPainter, bool isRecorded) override;

    Task& m_task;
    // The transform matrix the paint copied with the frame.
    quorva::database::Transform::Matrix m_matrix = quorva::database::Transform::Identity;
};

// The widget point as a Q14 image point through the transform (see
// FrameObjectsView::mapToImagePoint); nothing outside the fitted picture.
inline std::optional<quorva::analysis::PackedPoint>
mapToImagePoint(const QPointF& widgetPoint, const quorva::gui::ImageViewTransform& transform)
{
    return View::mapToImagePoint(widgetPoint, transform);
}

} // namespace dolvane::tasks::database
