/*
 * Shows a frame with its objects and turns pointer input into a hover highlight and a selection
 * kept in the task. A notice passes from noticeOf as a posted event to customEvent, which requests
 * a repaint. paintEvent then copies frame and matchings into members, settles hover and selection,
 * and starts the painting, during which drawFrame reads those members. The pointer handlers
 * instead look objects up in a fresh copy of the client's frame, so they do not depend on a paint
 * having run.
 */
#include "configclient/tasks/database/View.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QToolTip>
#include <algorithm>

#include "client/analysis/FrameHelpers.h"
#include "configclient/tasks/database/Task.h"
#include "configclient/tasks/painting/Painting.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::tasks::database {

using quorva::com::client::UpdateEvent;

// Listening starts in this body because the base constructor has finished by then, so a notice
// arriving at once reaches this class's noticeOf.
View::View(Task& task, quorva::com::client::Client& client) : FrameObjectsView(client), m_task(task)
{
    listenToClient();
}

// Listening ends while the object is still a whole View; after this body a virtual call would
// reach the base class instead.
View::~View()
{
    stopListening();
}

// Returns the kind of event to post, or -1 to post nothing. A new connection is answered with the
// streaming request alone, while a lost one is posted so that the view repaints.
int View::noticeOf(const UpdateEvent& event)
{
    if (!shown() && !recorded()) {
        return -1;
    }
    if (event.kind == UpdateEvent::ConnectionChanged) {
        if (isConnectedNotice(event)) {
            sendStreamingConfig();
            return -1;
        }
        return event.kind;
    }
    // Frames coalesce: those that arrive while the view paints replace each other.
    return event.kind == UpdateEvent::NewData ? event.kind : -1;
}

void View::customEvent(QEvent* event)
{
    // A lost connection or a new frame: the view follows the image size and repaints.
    if (!m_notices.take(event)) {
        QWidget::customEvent(event);
        return;
    }
    followAnnouncedImageSize();
    update();
}

void View::showEvent(QShowEvent* event)
{
    FrameObjectsView::showEvent(event);
    setSelection(-1);
}

// The lock covers only the copying, so the search does not hold up whoever writes the next frame.
// A point outside the picture gives -1 before any copy is made.
std::int32_t View::objectIdAt(const QPointF& widgetPoint)
{
    const auto point = imagePoint(widgetPoint);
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

// Stored ID and action state change together here: -1 clears the selection and disables the
// action, while 0 is already a valid ID.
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

// The button is not checked, so a right click selects too. A click beside all objects yields -1
// and clears the selection.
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
    const PaintSource source = beginPicturePaint();
    if (source == PaintSource::Nothing) {
        return;
    }
    {
        // Frame and matchings are copied under one lock because drawFrame pairs them by index; two
        // separate locks could mix two frames.
        quorva::concurrent::Lock lock(m_client.dataLock);
        *m_frame = m_client.frame;
        m_matchings = m_client.matchings;
    }
    m_matrix = m_client.databaseConfig().transform.CombinedMatrix;
    const quorva::analysis::Frame& frame = *m_frame;

    // Hover is worked out anew in each paint from the real cursor position, so it stays right when
    // objects move under a resting pointer.
    m_hoveredObjectId = -1;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (contentsRect().contains(cursor)) {
        if (const auto point = imagePoint(QPointF(cursor))) {
            const auto* object = quorva::analysis::objectAt(frame, *point);
            m_hoveredObjectId = object != nullptr ? object->ID : -1;
        }
    }
    // A selected object that has left the frame is deselected before painting, so the action
    // cannot stay enabled for it.
    if (m_task.selectedObjectId != -1 &&
        quorva::analysis::findObject(frame, m_task.selectedObjectId) == nullptr) {
        setSelection(-1);
    }
    paintFrame(source);
}

void View::drawFrame(painting::ViewPainter& viewPainter, bool isRecorded)
{
    const quorva::analysis::Frame& frame = *m_frame;
    // The clamp keeps the index inside the fixed array; the label below still prints the count as
    // received.
    const int count = std::clamp<int>(frame.ObjectCount, 0, quorva::analysis::MaxObjects);
    painting::drawImageFitted(viewPainter, nullptr);
    painting::drawCoordinateAxes(viewPainter, m_matrix, Qt::black);
    for (int i = 0; i < count; ++i) {
        const auto& object = frame.Objects[static_cast<std::size_t>(i)];
        // Objects beyond the number of matchings count as unmatched, and the index test must come
        // first to guard the array access.
        const bool matched =
            i < m_matchings.count && m_matchings.Matching[static_cast<std::size_t>(i)].TemplateID !=
                                         quorva::database::Matching::NoTemplate;
        // Without the test for -1, objects without an ID would all light up whenever nothing is
        // hovered, since the hovered ID is then -1 as well.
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
    painter.drawText(QPointF(20, 20),
                     QStringLiteral("Number of objects: ") + QString::number(frame.ObjectCount));
    painter.restore();
    if (isRecorded) {
        painting::drawFrameRect(viewPainter);
    }
}

} // namespace dolvane::tasks::database
