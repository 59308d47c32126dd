/*
 * Carries a streamed picture from the client to the screen: showing the view requests its stream
 * parts, client notices are turned into events, and a paint first fits the mapping and then
 * chooses between record, live stream and a "not connected" notice. A view either draws directly
 * through beginImagePaint, or calls beginPicturePaint and then paintPicture, which renders into a
 * kept image on another thread and copies it to the widget.
 */
#include "configclient/tasks/StreamingImageView.h"

#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <cmath>

#include "configclient/tasks/painting/OneThreadPainting.h"
#include "configclient/tasks/painting/Painting.h"

namespace dolvane::tasks {

using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;
using quorva::gui::NoticePoster;

// The two rectangles agree in aspect: 1.5 / 2.0 and 480 / 640 are both 0.75. NewData is the only
// kind given to the poster's mask, so other kinds are not merged.
StreamingImageView::StreamingImageView(Client& client, QWidget* parent)
    : QWidget(parent), m_client(client),
      m_transform(QRectF(-1.0, -0.75, 2.0, 1.5), QRectF(0, 0, 640, 480), true),
      m_notices(this, NoticePoster::maskOf({UpdateEvent::NewData}))
{
}

void StreamingImageView::listenToClient()
{
    m_notices.listen<UpdateEvent>(m_client,
                                  [this](const UpdateEvent& event) { return noticeOf(event); });
}

void StreamingImageView::sendStreamingConfig()
{
    requestStreaming(m_client, m_recordingMaskSink, streamingMask());
}

bool StreamingImageView::connected() const
{
    return m_client.state() == Client::Connected;
}

bool StreamingImageView::recorded() const
{
    return m_client.showingRecordedFrame.load() != 0;
}

// For 640 x 480 the ratio is 0.75 and the result runs from -1 to 1 in x and from -0.75 to 0.75 in
// y. The width must not be zero.
QRectF StreamingImageView::imageRectOf(int width, int height)
{
    const double ratio = static_cast<double>(height) / width;
    return QRectF(-1.0, -ratio, 2.0, 2.0 * ratio);
}

void StreamingImageView::fitTransform()
{
    m_transform = quorva::gui::ImageViewTransform(m_transform.imageRect, pictureArea(), true);
}

StreamingImageView::PaintSource
StreamingImageView::beginImagePaint(painting::ViewPainter& viewPainter)
{
    fitTransform();
    painting::beginPainter(viewPainter, this, &m_transform);
    // Read once, so the check and the returned source agree even if the flag changes meanwhile. A
    // record wins over the live stream and needs no connection.
    const bool record = recorded();
    if (!record && !connected()) {
        painting::drawNotConnected(viewPainter);
        return PaintSource::Nothing;
    }
    return record ? PaintSource::Record : PaintSource::Live;
}

StreamingImageView::PaintSource StreamingImageView::beginPicturePaint()
{
    fitTransform();
    const bool record = recorded();
    if (!record && !connected()) {
        // This painter closes when the block is left; on the other path none is opened, leaving
        // the widget free for the one in paintPicture.
        painting::ViewPainter viewPainter;
        painting::beginPainter(viewPainter, this, &m_transform);
        painting::drawNotConnected(viewPainter);
        return PaintSource::Nothing;
    }
    return record ? PaintSource::Record : PaintSource::Live;
}

void StreamingImageView::paintPicture(const std::function<void(painting::ViewPainter&)>& draw)
{
    // The image is sized in device pixels, rounded up so that no edge is left bare: 101 units at a
    // ratio of 1.25 give 126.25, hence 127.
    const qreal ratio = devicePixelRatioF();
    const QSize size(static_cast<int>(std::ceil(width() * ratio)),
                     static_cast<int>(std::ceil(height() * ratio)));
    if (m_picture.size() != size || m_picture.devicePixelRatio() != ratio) {
        // Opaque like the window's backing store, so text is rendered as there.
        m_picture = QImage(size, QImage::Format_RGB32);
        m_picture.setDevicePixelRatio(ratio);
    }
    // Fonts given in points take their pixel size from the device's resolution.
    m_picture.setDotsPerMeterX(static_cast<int>(std::lround(logicalDpiX() / 0.0254)));
    // An inch is 0.0254 m, so 96 dpi becomes 3780 dots per metre.
    m_picture.setDotsPerMeterY(static_cast<int>(std::lround(logicalDpiY() / 0.0254)));
    // What a painter opened on the widget starts with: the background behind the view, the
    // text colour and the font.
    m_picture.fill(palette().color(backgroundRole()));
    // Pen, font and window offset are read here on the GUI thread, since the drawing function must
    // not touch the widget.
    const QPen pen(palette().brush(foregroundRole()), 1);
    const QFont viewFont = font();
    const QPointF offsetInWindow = mapTo(window(), QPoint(0, 0));
    painting::paintOnOneThread([&] {
        painting::ViewPainter viewPainter;
        painting::beginPainter(viewPainter, &m_picture, &m_transform);
        viewPainter.painter.setPen(pen);
        viewPainter.painter.setFont(viewFont);
        viewPainter.surfaceOffset = offsetInWindow;
        draw(viewPainter);
    });
    // The image carries its pixel ratio, so drawing it at the origin covers the view at its
    // logical size.
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_picture);
}

void StreamingImageView::showEvent(QShowEvent* event)
{
    // Set before the request, so the notifying thread already sees the view as shown when the
    // requested data arrives.
    m_visible.store(true);
    QWidget::showEvent(event);
    sendStreamingConfig();
}

void StreamingImageView::hideEvent(QHideEvent* event)
{
    // The stream selection stays until another view makes its own.
    m_visible.store(false);
    QWidget::hideEvent(event);
}

} // namespace dolvane::tasks
