#pragma once

#include <QPointF>
#include <cstdint>
#include <memory>
#include <optional>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "client/gui/ImageViewTransform.h"
#include "configclient/tasks/StreamingImageView.h"
#include "vision/analysis/Frame.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/database/Matchings.h"

namespace dolvane::tasks {

// What the views of the streamed frame's objects and their matchings share (the tasks
// "Database" and "Object Recognition"): they ask for the frame and matchings only, map their
// picture by the image size the server announces, and find objects under widget points through
// Q14 image points. All on the GUI thread.
class FrameObjectsView : public StreamingImageView {
public:
    static constexpr std::int32_t StreamingMask = 12; // frame and matchings

    // The widget point as a Q14 image point through the transform's inverse, each coordinate
    // saturated to 16 bits; nothing for a point outside the transform's widget rectangle (the
    // margin beside the fitted picture has no image point: mapped and cut to 16 bits it would
    // land on some unrelated pixel).
    static std::optional<quorva::analysis::PackedPoint>
    mapToImagePoint(const QPointF& widgetPoint, const quorva::gui::ImageViewTransform& transform);
    // The same through the view's mapping.
    std::optional<quorva::analysis::PackedPoint> imagePoint(const QPointF& widgetPoint) const;

    std::int32_t hoveredObjectId() const { return m_hoveredObjectId; }
    const quorva::gui::ImageViewTransform& transform() const { return m_transform; }
    int imageWidth() const { return m_imageWidth; }
    int imageHeight() const { return m_imageHeight; }

protected:
    explicit FrameObjectsView(quorva::com::client::Client& client);

    // A connection notice of a client that is connected now: time to ask for the stream parts.
    static bool isConnectedNotice(const quorva::com::client::UpdateEvent& event);

    std::int32_t streamingMask() const override { return StreamingMask; }
    // Paints the picture drawFrame draws from the paint's copies (paintPicture).
    void paintFrame(PaintSource source);
    // Everything the view shows, from the paint's copies (on the painting thread).
    virtual void drawFrame(painting::ViewPainter& viewPainter, bool isRecorded) = 0;
    void setImageSize(int width, int height);
    // Takes the image size the server announced when it is known and differs from the view's.
    void followAnnouncedImageSize();

    std::int32_t m_hoveredObjectId = -1;
    int m_imageWidth = 640;
    int m_imageHeight = 480;
    // The paint's copies (kept between paints so a frame's point pool is not rebuilt each time).
    std::unique_ptr<quorva::analysis::Frame> m_frame;
    quorva::database::Matchings m_matchings;
};

} // namespace dolvane::tasks
