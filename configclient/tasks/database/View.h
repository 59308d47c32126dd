#pragma once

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
#include "vision/analysis/Frame.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/database/Matchings.h"
#include "vision/util/Listener.h"

namespace dolvane::tasks::database {

class Task;

// The widget point as a Q14 image point through the transform's inverse, each coordinate
// saturated to 16 bits; nothing for a point outside the transform's widget rectangle (the
// margin beside the fitted picture has no image point).
std::optional<quorva::analysis::PackedPoint>
mapToImagePoint(const QPointF& widgetPoint, const quorva::gui::ImageViewTransform& transform);

// The view of the task "Database": the objects of each streamed frame filled in the colours of
// their matching, the world axes and the number of objects. The object under the pointer is
// highlighted; a click selects it for "Create Template", which the context menu offers. It asks
// the server for the frame and matchings only.
//
// Threads: onEvent runs on the notifying thread and only posts an event (and asks for the stream
// parts on a connection); everything else runs on the GUI thread with copies taken under the
// client's dataLock.
class View : public QWidget, public quorva::util::Listener<quorva::com::client::UpdateEvent> {
public:
    static constexpr std::int32_t StreamingMask = 12; // frame and matchings

    View(Task& task, quorva::com::client::Client& client);
    ~View() override;

    void onEvent(const quorva::com::client::UpdateEvent& event) override;

    // While the frame recorder records, the streaming selection goes to the sink instead.
    void setRecordingMaskSink(dolvane::tasks::RecordingMaskSink sink)
    {
        m_recordingMaskSink = std::move(sink);
    }

    std::int32_t hoveredObjectId() const { return m_hoveredObjectId; }
    const quorva::gui::ImageViewTransform& transform() const { return m_transform; }
    int imageWidth() const { return m_imageWidth; }
    int imageHeight() const { return m_imageHeight; }

protected:
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool connected() const;
    bool recorded() const;
    void sendStreamingConfig();
    void setImageSize(int width, int height);
    void fitTransform();
    // The ID of the last object of the client's current frame under the widget point; -1 none.
    std::int32_t objectIdAt(const QPointF& widgetPoint);
    void setSelection(std::int32_t id);

    Task& m_task;
    quorva::com::client::Client& m_client;
    dolvane::tasks::RecordingMaskSink m_recordingMaskSink;
    std::int32_t m_hoveredObjectId = -1;
    quorva::gui::ImageViewTransform m_transform;
    int m_imageWidth = 640;
    int m_imageHeight = 480;
    std::atomic<bool> m_visible{false};
    // The paint's copies, kept between paints.
    std::unique_ptr<quorva::analysis::Frame> m_frame;
    quorva::database::Matchings m_matchings;
};

} // namespace dolvane::tasks::database
