#include "configclient/tasks/database/View.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "client/analysis/FrameHelpers.h"
#include "configclient/tasks/database/Task.h"
#include "configclient/tasks/painting/Painting.h"
#include "vision/concurrent/Lock.h"
#include "vision/util/FixedPoint.h"

namespace dolvane::tasks::database {

using quorva::com::client::UpdateEvent;

namespace {
// The view's own posted event: the frame or the connection changed.
constexpr QEvent::Type RefreshEvent = QEvent::User;

std::int16_t toQ14(double value)
{
    const double scaled = std::trunc(value * 16384.0 + 0.5);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}
} // namespace

std::optional<quorva::analysis::PackedPoint>
mapToImagePoint(const QPointF& widgetPoint, const quorva::gui::ImageViewTransform& transform)
{
    const QRectF& area = transform.widgetRect;
    if (!(widgetPoint.x() >= area.left() && widgetPoint.x() < area.right() &&
          widgetPoint.y() >= area.top() && widgetPoint.y() < area.bottom())) {
        return std::nullopt;
    }
    const QPointF image = transform.widgetToImage.map(widgetPoint);
    return quorva::util::packPoint(toQ14(image.x()), toQ14(image.y()));
}

View::View(Task& task, quorva::com::client::Client& client)
    : m_task(task), m_client(client), m_frame(std::make_unique<quorva::analysis::Frame>())
{
    m_transform.widgetRect = QRectF(0, 0, 640, 480);
    setAttribute(Qt::WA_MouseTracking);
    setImageSize(640, 480);
    m_client.addListener(this);
}

View::~View()
{
    m_client.removeListenerAndWait(this);
}

bool View::connected() const
{
    return m_client.state() == quorva::com::client::Client::Connected;
}

bool View::recorded() const
{
    return m_client.showingRecordedFrame.load() != 0;
}

void View::sendStreamingConfig()
{
    dolvane::tasks::requestStreaming(m_client, m_recordingMaskSink, StreamingMask);
}

void View::setImageSize(int width, int height)
{
    m_imageWidth = width;
    m_imageHeight = height;
    const double ratio = static_cast<double>(height) / width;
    m_transform.imageRect = QRectF(-1.0, -ratio, 2.0, 2.0 * ratio);
    fitTransform();
}

void View::fitTransform()
{
    m_transform = quorva::gui::ImageViewTransform(m_transform.imageRect, QRectF(rect()), true);
}

void View::onEvent(const UpdateEvent& event)
{
    if (!m_visible.load() && !recorded()) {
        return;
    }
    if (event.kind == UpdateEvent::ConnectionChanged) {
        if (event.source != nullptr &&
            event.source->state() == quorva::com::client::Client::Connected) {
            sendStreamingConfig();
        } else {
            QCoreApplication::postEvent(this, new QEvent(RefreshEvent));
        }
    } else if (event.kind == UpdateEvent::NewData) {
        QCoreApplication::postEvent(this, new QEvent(RefreshEvent));
    }
}

void View::customEvent(QEvent* event)
{
    if (event->type() != RefreshEvent) {
        QWidget::customEvent(event);
        return;
    }
    const int width = m_client.imageWidth.load() & 0xFFFF;
    const int height = m_client.imageHeight.load() & 0xFFFF;
    if (width != 0 && height != 0 && (width != m_imageWidth || height != m_imageHeight)) {
        setImageSize(width, height);
    }
    update();
}

void View::showEvent(QShowEvent* event)
{
    m_visible.store(true);
    QWidget::showEvent(event);
    sendStreamingConfig();
    setSelection(-1);
}

void View::hideEvent(QHideEvent* event)
{
    m_visible.store(false);
    QWidget::hideEvent(event);
}

std::int32_t View::objectIdAt(const QPointF& widgetPoint)
{
    const auto point = mapToImagePoint(widgetPoint, m_transform);
    if (!point) {
        return -1;
    }
    auto frame = std::make_unique<quorva::analysis::Frame>();
    {
        quorva::concurrent::Lock lock(m_client.dataLock);
        *frame = m_client.frame;
    }
    const quorva::analysis::FrameObject* object = quorva::analysis::objectAt(*frame, *point);
    return object != nullptr ? object->ID : -1;
}

void View::setSelection(std::int32_t id)
{
    m_task.selectedObjectId = id;
    m_task.createTemplateAction->setEnabled(id >= 0);
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    // Live frames repaint the view anyway; a recorded one only changes its highlight.
    if (recorded()) {
        update();
    }
    event->accept();
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    setSelection(objectIdAt(event->position()));
    if (recorded()) {
        update();
    }
    event->accept();
}

void View::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_task.selectedObjectId == -1) {
        return;
    }
    QMenu menu(this);
    menu.addAction(m_task.createTemplateAction);
    menu.exec(event->globalPos());
}

bool View::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (objectIdAt(QPointF(help->pos())) != -1) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Object"));
        } else {
            QToolTip::showText(help->globalPos(), QString());
        }
    }
    return QWidget::event(event);
}

void View::paintEvent(QPaintEvent*)
{
    fitTransform();
    painting::ViewPainter viewPainter;
    painting::beginPainter(viewPainter, this, &m_transform);
    const bool isRecorded = recorded();
    if (!isRecorded && !connected()) {
        painting::drawNotConnected(viewPainter);
        return;
    }
    quorva::database::Transform::Matrix matrix = quorva::database::Transform::Identity;
    {
        quorva::concurrent::Lock lock(m_client.dataLock);
        *m_frame = m_client.frame;
        m_matchings = m_client.matchings;
    }
    matrix = m_client.databaseConfig().transform.CombinedMatrix;
    const quorva::analysis::Frame& frame = *m_frame;
    const int count = std::clamp<int>(frame.ObjectCount, 0, quorva::analysis::MaxObjects);

    m_hoveredObjectId = -1;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (contentsRect().contains(cursor)) {
        if (const auto point = mapToImagePoint(QPointF(cursor), m_transform)) {
            const auto* object = quorva::analysis::objectAt(frame, *point);
            m_hoveredObjectId = object != nullptr ? object->ID : -1;
        }
    }
    if (m_task.selectedObjectId != -1 &&
        quorva::analysis::findObject(frame, m_task.selectedObjectId) == nullptr) {
        setSelection(-1);
    }

    painting::drawImageFitted(viewPainter, nullptr);
    painting::drawCoordinateAxes(viewPainter, matrix, Qt::black);
    for (int i = 0; i < count; ++i) {
        const auto& object = frame.Objects[static_cast<std::size_t>(i)];
        const bool matched =
            i < m_matchings.count && m_matchings.Matching[static_cast<std::size_t>(i)].TemplateID !=
                                         quorva::database::Matching::NoTemplate;
        const bool highlighted = object.ID != -1 && object.ID == m_hoveredObjectId;
        const bool selected = object.ID != -1 && object.ID == m_task.selectedObjectId;
        painting::drawObjectArea(viewPainter, object, true, matched, highlighted, selected);
    }

    QPainter& painter = viewPainter.painter;
    painter.save();
    painter.setPen(
        QPen(QBrush(QColor(0, 0, 0, 32)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(QRectF(10, 5, 150, 20), 5, 5, Qt::AbsoluteSize);
    painter.setPen(Qt::darkGray);
    painter.setFont(font());
    painter.drawText(QPointF(20, 20),
                     QStringLiteral("Number of objects: ") + QString::number(frame.ObjectCount));
    painter.restore();
    if (isRecorded) {
        painting::drawFrameRect(viewPainter);
    }
}

} // namespace dolvane::tasks::database
