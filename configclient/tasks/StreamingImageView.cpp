#include "configclient/tasks/StreamingImageView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>

#include "configclient/tasks/painting/Painting.h"

namespace dolvane::tasks {

using quorva::com::client::Client;

StreamingImageView::StreamingImageView(Client& client, QWidget* parent)
    : QWidget(parent), m_client(client),
      m_transform(QRectF(-1.0, -0.75, 2.0, 1.5), QRectF(0, 0, 640, 480), true)
{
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

QRectF StreamingImageView::imageRectOf(int width, int height)
{
    const double ratio = static_cast<double>(height) / width;
    return QRectF(-1.0, -ratio, 2.0, 2.0 * ratio);
}

void StreamingImageView::fitTransform()
{
    m_transform = quorva::gui::ImageViewTransform(m_transform.imageRect, QRectF(rect()), true);
}

StreamingImageView::PaintSource
StreamingImageView::beginImagePaint(painting::ViewPainter& viewPainter)
{
    fitTransform();
    painting::beginPainter(viewPainter, this, &m_transform);
    const bool record = recorded();
    if (!record && !connected()) {
        painting::drawNotConnected(viewPainter);
        return PaintSource::Nothing;
    }
    return record ? PaintSource::Record : PaintSource::Live;
}

void StreamingImageView::post(int type)
{
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(type)));
}

void StreamingImageView::postRepaint(int type)
{
    if (!m_repaintPosted.exchange(true)) {
        post(type);
    }
}

void StreamingImageView::showEvent(QShowEvent* event)
{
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
