/*
 * Maps widget positions to packed fixed-point image points and keeps the view's transform fitted
 * to the image size. The size starts at 640 x 480 and is replaced through setImageSize when the
 * client announces another. Painting goes through paintFrame, which hands drawFrame to
 * paintPicture as a callback.
 */
#include "configclient/tasks/FrameObjectsView.h"

#include <algorithm>
#include <cmath>

#include "vision/util/FixedPoint.h"

namespace dolvane::tasks {

using quorva::analysis::PackedPoint;

namespace {
// Rounded half up and saturated to 16 bits; NaN gives 0.
std::int16_t toQ14(double value)
{
    const double scaled = std::trunc(value * 16384.0 + 0.5);
    // NaN passes through std::clamp unchanged, and converting it to an integer is undefined, so it
    // is caught first. Otherwise 0.5 gives 8192, and 2.0 saturates at 32767.
    if (std::isnan(scaled)) {
        return 0;
    }
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}
} // namespace

FrameObjectsView::FrameObjectsView(quorva::com::client::Client& client)
    : StreamingImageView(client), m_frame(std::make_unique<quorva::analysis::Frame>())
{
    setAttribute(Qt::WA_MouseTracking);
    setImageSize(640, 480);
}

std::optional<PackedPoint>
FrameObjectsView::mapToImagePoint(const QPointF& widgetPoint,
                                  const quorva::gui::ImageViewTransform& transform)
{
    const QRectF& area = transform.widgetRect;
    // The left and top edges belong to the area, the right and bottom ones don't. The negated form
    // also rejects NaN coordinates.
    if (!(widgetPoint.x() >= area.left() && widgetPoint.x() < area.right() &&
          widgetPoint.y() >= area.top() && widgetPoint.y() < area.bottom())) {
        return std::nullopt;
    }
    const QPointF image = transform.widgetToImage.map(widgetPoint);
    return quorva::util::packPoint(toQ14(image.x()), toQ14(image.y()));
}

bool FrameObjectsView::isConnectedNotice(const quorva::com::client::UpdateEvent& event)
{
    return event.kind == quorva::com::client::UpdateEvent::ConnectionChanged &&
           event.source != nullptr &&
           event.source->state() == quorva::com::client::Client::Connected;
}

std::optional<PackedPoint> FrameObjectsView::imagePoint(const QPointF& widgetPoint) const
{
    return mapToImagePoint(widgetPoint, m_transform);
}

void FrameObjectsView::paintFrame(PaintSource source)
{
    const bool isRecorded = source == PaintSource::Record;
    paintPicture([this, isRecorded](painting::ViewPainter& viewPainter) {
        drawFrame(viewPainter, isRecorded);
    });
}

void FrameObjectsView::setImageSize(int width, int height)
{
    m_imageWidth = width;
    m_imageHeight = height;
    m_transform.imageRect = imageRectOf(width, height);
    fitTransform();
}

void FrameObjectsView::followAnnouncedImageSize()
{
    // Only the low 16 bits count: 0x10280 gives 640. A zero in either dimension keeps the present
    // size, and an unchanged size skips the refit.
    const int width = m_client.imageWidth.load() & 0xFFFF;
    const int height = m_client.imageHeight.load() & 0xFFFF;
    if (width != 0 && height != 0 && (width != m_imageWidth || height != m_imageHeight)) {
        setImageSize(width, height);
    }
}

} // namespace dolvane::tasks
