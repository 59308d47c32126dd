/*
 * Shows the client's latest frame with its overlays and lets the user edit the clipping frame and
 * select objects. Client events pass through noticeOf and arrive in customEvent, which updates
 * local state and asks for a repaint. paintEvent copies the client's data under its lock and works
 * out what lies under the cursor, so the mouse handlers act on the hover state of the last paint.
 * A drag changes the local m_clippingFrame, and the release hands the result to
 * ConfigurationChanges. Drawing works on the copies, without holding the lock.
 */
#include "configclient/tasks/recognition/View.h"

#include <QCursor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "client/analysis/FrameHelpers.h"
#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/painting/LabelLayout.h"
#include "configclient/tasks/painting/Painting.h"
#include "configclient/tasks/recognition/ClippingFrameEditor.h"
#include "configclient/tasks/recognition/Task.h"
#include "vision/concurrent/Lock.h"
#include "vision/util/FixedPoint.h"

namespace dolvane::tasks::recognition {

using quorva::analysis::PackedPoint;
using quorva::com::client::UpdateEvent;

using quorva::gui::NoticePoster;

namespace {
// Where the statistics box lies, in widget pixels.
const QRectF StatisticsBox(10, 10, 150, 105);

QRect inclusiveRect(double x1, double y1, double x2, double y2)
{
    // A QRect made from two corner points includes both, so (0, 0) to (9, 4) is 10 x 5 pixels.
    // Coordinates are cut to whole pixels. If the second corner lies well before the first the
    // rectangle is empty and adds nothing to a region.
    return QRect(QPoint(static_cast<int>(x1), static_cast<int>(y1)),
                 QPoint(static_cast<int>(x2), static_cast<int>(y2)));
}
} // namespace

View::View(Task& task, quorva::com::client::Client& client, project::ConfigurationChanges& changes)
    : FrameObjectsView(client), m_task(task), m_changes(changes)
{
    // The view edits its own copy of the clipping frame. It is filled before listening starts, and
    // later changes come in through customEvent.
    m_clippingFrame = m_client.analyzerConfig().ClippingFrame;
    listenToClient();
}

View::~View()
{
    // Has to happen while the view is still whole, because handling a notice uses its members.
    stopListening();
}

QStringList View::statisticsLines(const quorva::analysis::Frame& frame,
                                  const quorva::database::Matchings& matchings)
{
    const auto ms = [](std::int64_t micros) {
        // Microseconds to milliseconds with two decimals: 1234 becomes "1.23 ms".
        return QString::number(static_cast<double>(micros) / 1000.0, 'f', 2) +
               QStringLiteral(" ms");
    };
    // A step that did not run shows a dash instead of being left out. That keeps six lines, which
    // is what the fixed height of StatisticsBox has room for.
    return {QStringLiteral("Number of objects: ") + QString::number(frame.ObjectCount),
            QStringLiteral("Cuts: ") + QString::number(frame.Cuts.Count),
            QStringLiteral("Analysis time: ") + ms(frame.ElapsedTime1stRun),
            frame.BrokenUp ? QStringLiteral("Breakup time: ") + ms(frame.Cuts.ElapsedTime)
                           : QStringLiteral("Breakup time: -"),
            frame.ReAnalyzed ? QStringLiteral("Re-Analysis time: ") + ms(frame.ElapsedTime2ndRun)
                             : QStringLiteral("Re-Analysis time: -"),
            QStringLiteral("Matching time: ") + ms(matchings.ElapsedTime)};
}

int View::noticeOf(const UpdateEvent& event)
{
    // Let through even while the view is hidden; otherwise the local clipping frame would be out
    // of date when it is shown again.
    if (event.kind == UpdateEvent::AnalyzerConfigChanged) {
        return event.kind;
    }
    // -1 drops the event: a hidden view has nothing to repaint.
    if (!shown() && !recorded()) {
        return -1;
    }
    if (event.kind == UpdateEvent::ConnectionChanged) {
        if (isConnectedNotice(event)) {
            sendStreamingConfig();
        }
        return event.kind;
    }
    // Frames coalesce: those that arrive while the view paints replace each other.
    return event.kind == UpdateEvent::NewData ? event.kind : -1;
}

void View::customEvent(QEvent* event)
{
    std::uint32_t kinds = 0;
    // An event that is not one of the view's notices goes on to QWidget. One notice can carry
    // several kinds, so the tests below do not exclude each other.
    if (!m_notices.take(event, kinds)) {
        QWidget::customEvent(event);
        return;
    }
    // Without a connection a drag is given up, and its edge and cursor are reset.
    if (NoticePoster::has(kinds, UpdateEvent::ConnectionChanged) && !connected()) {
        m_draggedEdge = 0;
        setCursor(Qt::ArrowCursor);
    }
    if (NoticePoster::has(kinds, UpdateEvent::AnalyzerConfigChanged)) {
        // Replaces the local copy even during a drag. The next mouse move puts the dragged edge
        // back under the cursor, because drag stores a position and not a difference.
        m_clippingFrame = m_client.analyzerConfig().ClippingFrame;
    }
    if (NoticePoster::has(kinds, UpdateEvent::NewData)) {
        followAnnouncedImageSize();
    }
    update();
}

void View::showEvent(QShowEvent* event)
{
    FrameObjectsView::showEvent(event);
    // A selection does not outlast hiding the view; showing it starts with none.
    m_task.selectedObjectId = -1;
}

void View::mousePressEvent(QMouseEvent* event)
{
    if (!recorded()) {
        // The hovered edge was found by the last paint. It is 0 away from the edges, and then no
        // drag begins. In a recorded frame the clipping frame cannot be edited.
        m_draggedEdge = m_hoveredEdge;
    }
    event->accept();
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    if (recorded()) {
        // No new frames arrive to trigger a paint here, so the move asks for one itself. The hover
        // state is worked out while painting.
        update();
        return;
    }
    if (m_draggedEdge != 0) {
        // Where the cursor has no image point the edge stays where it was last dragged to.
        if (const auto point = imagePoint(event->position())) {
            ClippingFrameEditor(m_imageWidth, m_imageHeight)
                .drag(m_clippingFrame, m_draggedEdge, quorva::util::pointX(*point),
                      quorva::util::pointY(*point));
        }
    }
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    // A release means one of three things, tried in this order: the end of a drag, a click on a
    // band, or the choice of an object. A press on an edge counts as a drag even without movement,
    // so clicking an edge does not toggle its band.
    if (!recorded() && m_draggedEdge != 0) {
        m_draggedEdge = 0;
        // Pushed on release and not during the moves, so a whole drag makes a single change.
        pushClippingFrameCommand(tr("Resize clipping area"));
        return;
    }
    if (!recorded() && m_hoverBands != 0) {
        if (ClippingFrameEditor::toggle(m_clippingFrame, m_hoverBands)) {
            pushClippingFrameCommand(tr("Toggle clipping area"));
        }
        return;
    }
    std::unique_ptr<quorva::analysis::Frame> frame;
    {
        // Copied under the lock so that the search below runs without it. The object found points
        // into this copy, which therefore has to live until the end of the function.
        quorva::concurrent::Lock lock(m_client.dataLock);
        frame = std::make_unique<quorva::analysis::Frame>(m_client.frame);
    }
    const auto point = imagePoint(event->position());
    const quorva::analysis::FrameObject* object =
        point ? quorva::analysis::objectAt(*frame, *point) : nullptr;
    // A click beside the objects clears the selection, while a click on a clipped object leaves it
    // as it was.
    if (object == nullptr) {
        m_task.selectedObjectId = -1;
    } else if (!object->Clipped) {
        m_task.selectedObjectId = object->ID;
    }
    // As with mouse moves, a recorded frame needs its own request before the new selection shows.
    if (recorded()) {
        update();
    }
}

void View::pushClippingFrameCommand(const QString& text)
{
    // Starts from the client's current configuration, so the other analyzer settings keep their
    // values and just the clipping frame is replaced.
    quorva::analysis::AnalyzerConfig config = m_client.analyzerConfig();
    config.ClippingFrame = m_clippingFrame;
    m_changes.setAnalyzerConfig(config, text);
}

void View::updateHover(const QPointF& cursor)
{
    // Reset first, so that a cursor outside the image, or a recorded frame, leaves no band or edge
    // hovered from the paint before.
    m_hoverBands = 0;
    m_hoveredEdge = 0;
    setCursor(Qt::ArrowCursor);
    const auto point = imagePoint(cursor);
    if (!point) {
        m_hoveredObjectId = -1;
        return;
    }
    // Searches m_frame, the copy being painted, so the highlight fits the picture on the screen.
    // paintEvent must have filled it before this call.
    const quorva::analysis::FrameObject* object = quorva::analysis::objectAt(*m_frame, *point);
    m_hoveredObjectId = object != nullptr ? object->ID : -1;
    if (!recorded()) {
        updateClippingHover(*point);
    }
}

void View::updateClippingHover(PackedPoint point)
{
    const ClippingFrameEditor editor(m_imageWidth, m_imageHeight);
    const auto hover =
        editor.hover(m_clippingFrame, quorva::util::pointX(point), quorva::util::pointY(point));
    m_hoverBands = hover.bands;
    m_hoveredEdge = hover.edge;
    // The cursor shows the direction in which the edge can move: up and down for top and bottom,
    // sideways for the other two.
    if (hover.edge == ClippingFrameEditor::Top || hover.edge == ClippingFrameEditor::Bottom) {
        setCursor(Qt::SizeVerCursor);
    } else if (hover.edge != 0) {
        setCursor(Qt::SizeHorCursor);
    }
}

void View::paintEvent(QPaintEvent*)
{
    const PaintSource source = beginPicturePaint();
    if (source == PaintSource::Nothing) {
        return;
    }
    {
        // Frame, matchings, matrix and region are copied under one lock, so they belong to the
        // same moment. matchingOf in drawFrame relies on this when it pairs objects and matchings
        // by index.
        quorva::concurrent::Lock lock(m_client.dataLock);
        *m_frame = m_client.frame;
        m_matchings = m_client.matchings;
        m_matrix = m_client.databaseConfig().transform.CombinedMatrix;
        m_roi = m_client.analyzerConfiguration.ROI;
    }
    // Just the low 16 bits are taken as the width: 0x10280 gives 0x280, which is 640.
    m_announcedWidth = m_client.imageWidth.load() & 0xFFFF;
    // During a drag the hover state is frozen. A cursor that runs ahead of the edge then keeps its
    // shape, and the edge stays marked and measured.
    if (m_draggedEdge == 0) {
        // The cursor position is asked for afresh, so the hover follows objects that move under a
        // resting mouse.
        updateHover(mapFromGlobal(QCursor::pos()).toPointF());
        if (quorva::analysis::findObject(*m_frame, m_task.selectedObjectId) == nullptr) {
            // The selected object is no longer in the frame, so its ID is dropped and cannot pick
            // out a later object that gets the same number.
            m_task.selectedObjectId = -1;
        }
    }
    paintFrame(source);
}

void View::drawFrame(painting::ViewPainter& viewPainter, bool isRecorded)
{
    const quorva::analysis::Frame& frame = *m_frame;
    // Keeps the index within the Objects array whatever count the frame carries.
    const int count = std::clamp<int>(frame.ObjectCount, 0, quorva::analysis::MaxObjects);
    const ViewSettings& settings = m_task.settings;
    painting::drawImageFitted(viewPainter, nullptr);
    if (settings.showGrid) {
        painting::drawGridLines(viewPainter, m_matrix, QColor(128, 128, 128, 255),
                                settings.gridSize);
    }
    if (settings.showAxes) {
        painting::drawCoordinateAxes(viewPainter, m_matrix, Qt::black);
    }
    const auto matchingOf = [this](int i) -> const quorva::database::Matching* {
        // Matching i belongs to object i. There can be fewer matchings than objects, and the rest
        // then get a null pointer.
        return i < m_matchings.count ? &m_matchings.Matching[static_cast<std::size_t>(i)] : nullptr;
    };
    const std::int16_t fourierSize =
        ViewSettings::limitFourierSize(settings.fourierDescriptorsSize);
    for (int i = 0; i < count; ++i) {
        const auto& object = frame.Objects[static_cast<std::size_t>(i)];
        const auto* matching = matchingOf(i);
        const bool matched =
            matching != nullptr && matching->TemplateID != quorva::database::Matching::NoTemplate;
        // -1 also stands for "nothing hovered" and "nothing selected". Without the first test an
        // object with ID -1 would light up whenever the cursor is over no object.
        const bool highlighted = object.ID != -1 && object.ID == m_hoveredObjectId;
        const bool selected = object.ID != -1 && object.ID == m_task.selectedObjectId;
        if (settings.showPolygons) {
            painting::drawObjectArea(viewPainter, object, settings.showInnerContours, matched,
                                     highlighted, selected);
        }
        if (settings.showPolygonPoints) {
            painting::drawContourPoints(viewPainter, object.Polygon);
        }
        if (settings.showFourierDescriptors) {
            painting::drawFourierOutline(viewPainter, object.FourierDescriptor, highlighted,
                                         selected, fourierSize);
        }
        if (settings.showBoundingBoxes) {
            painting::drawBoundingRect(viewPainter, object.Polygon);
        }
        if (settings.showCuts) {
            painting::drawCuts(viewPainter, frame.Cuts);
        }
    }
    // The region and the clipping frame come from the client's current configuration, so they are
    // left out over a recorded frame.
    if (settings.showROI && !isRecorded) {
        drawRoiOverlay(viewPainter);
    }
    if (settings.showObjArea && !isRecorded) {
        drawClippingFrame(viewPainter);
    }
    // Cleared even when labels are switched off, so no boxes of an earlier paint remain.
    m_labelBoxes.clear();
    if (settings.showMatchings) {
        // The labels are gathered first because their places depend on one another. Drawing them
        // after the object loop puts them on top of the outlines.
        std::vector<painting::ObjectLabel> labels;
        for (int i = 0; i < count; ++i) {
            const auto& object = frame.Objects[static_cast<std::size_t>(i)];
            const auto* matching = matchingOf(i);
            const bool highlighted = object.ID != -1 && object.ID == m_hoveredObjectId;
            if (matching != nullptr && !object.Clipped &&
                (settings.matchingsAlways || highlighted)) {
                if (auto label = painting::objectLabel(viewPainter, *matching, m_matrix)) {
                    labels.push_back(std::move(*label));
                }
            }
        }
        drawLabels(viewPainter, labels, settings.showStatistics);
    }
    if (settings.showStatistics) {
        drawStatistics(viewPainter);
    }
    if (isRecorded) {
        painting::drawFrameRect(viewPainter);
    }
}

void View::drawLabels(painting::ViewPainter& viewPainter,
                      const std::vector<painting::ObjectLabel>& labels, bool besideStatistics)
{
    // Each label goes beside its object where it covers no other label and not the statistics
    // box, at most two label heights from where it would go alone; when not all find such a
    // place, all are tried again in a smaller font, the smallest without that limit.
    const QRect viewport = viewPainter.painter.viewport();
    // The same margin of 3 pixels that defaultLabelCorner keeps, so a label's preferred place at
    // the right or bottom edge still lies inside the area.
    const QRectF area(0.0, 0.0, viewport.width() - 3.0, viewport.height() - 3.0);
    const QFont font = viewPainter.painter.font();
    constexpr double scales[] = {1.0, 0.85, 0.7, 0.6};
    double scale = 1.0;
    std::vector<QSizeF> sizes;
    std::vector<std::optional<QPointF>> corners;
    for (const double tried : scales) {
        scale = tried;
        // The exact comparison works because tried is a copy of an element of this array.
        const bool last = tried == scales[std::size(scales) - 1];
        sizes.clear();
        corners.clear();
        const QFontMetricsF metrics(painting::labelFont(font, scale));
        painting::LabelLayout layout(area);
        if (besideStatistics) {
            // The space is taken before the first label is placed, so the labels give way to the
            // statistics box.
            layout.reserve(StatisticsBox);
        }
        bool placed = true;
        for (const painting::ObjectLabel& label : labels) {
            sizes.push_back(painting::objectLabelSize(label, metrics, scale));
            const QSizeF& size = sizes.back();
            corners.push_back(
                layout.place(painting::defaultLabelCorner(label, size, viewport), size,
                             last ? std::numeric_limits<double>::infinity() : 2.0 * size.height()));
            // A label without a place sends every label to the next font; only in the smallest
            // do the others go on.
            placed = placed && corners.back().has_value();
            if (!placed && !last) {
                // Leaves sizes and corners incomplete, which does no harm: another round follows
                // and fills them anew. The last round does not stop early, so afterwards both
                // lists have one entry per label.
                break;
            }
        }
        if (placed) {
            break;
        }
    }
    // scale is now the first one at which the labels found their places, or else the smallest. The
    // sizes were measured with this font.
    viewPainter.painter.setFont(painting::labelFont(font, scale));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const painting::ObjectLabel& label = labels[i];
        const QPointF preferred = painting::defaultLabelCorner(label, sizes[i], viewport);
        // Too many labels for the view even in the smallest font: the rest overlap.
        const QPointF corner = corners[i].value_or(preferred);
        const QRectF box(corner, sizes[i]);
        // The line to the mark is drawn when the label had to move from its preferred corner.
        painting::drawObjectLabel(viewPainter, label, box, scale, corner != preferred);
        m_labelBoxes.append(box);
    }
    // Puts the caller's font back; the statistics drawn next would otherwise use the shrunken one.
    viewPainter.painter.setFont(font);
}

void View::drawStatistics(painting::ViewPainter& viewPainter)
{
    QPainter& painter = viewPainter.painter;
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 0, 32), 0, Qt::SolidLine));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRoundedRect(StatisticsBox, 5, 5, Qt::AbsoluteSize);
    painter.setPen(Qt::darkGray);
    const QStringList lines = statisticsLines(*m_frame, m_matchings);
    for (int i = 0; i < lines.size(); ++i) {
        // The baselines run from 25 to 100 for the six lines, within a box that reaches from 10 to
        // 115.
        painter.drawText(QPointF(20, 25 + 15 * i), lines[i]);
    }
    painter.restore();
}

void View::drawRoiOverlay(painting::ViewPainter& viewPainter)
{
    const quorva::analysis::RegionOfInterest& roi = m_roi;
    const int announced = m_announcedWidth;
    // Skips an empty region, and a width of 0, by which the scale would be divided.
    if (roi.Width <= 0 || roi.Height <= 0 || announced == 0) {
        return;
    }
    // Widget pixels per image pixel, used for both directions: a picture 320 wide on the widget
    // with an announced width of 640 gives 0.5, so a region 200 wide is drawn 100 wide.
    const double s = m_transform.widgetRect.width() / announced;
    const QRectF area(roi.X * s, roi.Y * s, roi.Width * s, roi.Height * s);
    QPainter& painter = viewPainter.painter;
    painter.save();
    const QColor colour(150, 150, 150, 175);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(area);
    // The clip is the picture without the region, so the hatching that follows marks what lies
    // outside it. The outline had to be drawn before, since this clip would cut off its inner
    // half.
    painter.setClipRegion(QRegion(m_transform.widgetRect.toRect()).subtracted(area.toRect()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(colour, Qt::BDiagPattern));
    painter.drawRect(painter.viewport());
    painter.restore();
}

double View::worldDistance(const QPointF& a, const QPointF& b) const
{
    const auto world = [this](const QPointF& widget) {
        const QPointF image = m_transform.widgetToImage.map(widget);
        const auto q28 = [](double v) {
            // Image coordinates get 28 fraction bits, to be combined with matrix values that have
            // 15.
            return static_cast<std::int64_t>(std::trunc(v * 268435456.0 + 0.5));
        };
        const std::int64_t x = q28(image.x());
        const std::int64_t y = q28(image.y());
        // The products have 15 + 28 = 43 fraction bits. The offset has 15 and is shifted by 28 to
        // match, and the shift by 23 leaves 20. With m[0] = 3276800 (100.0) and x = 0.5 the sum is
        // shifted down to 52428800, which is 50 * 1048576.
        const std::int64_t wx = (std::int64_t{m_matrix[0]} * x + std::int64_t{m_matrix[1]} * y +
                                 (std::int64_t{m_matrix[4]} << 28)) >>
                                23;
        const std::int64_t wy = (std::int64_t{m_matrix[2]} * x + std::int64_t{m_matrix[3]} * y +
                                 (std::int64_t{m_matrix[5]} << 28)) >>
                                23;
        // With 20 fraction bits, 32 bits hold world values from -2048 to just under 2048.
        return QPointF(static_cast<double>(static_cast<std::int32_t>(wx)),
                       static_cast<double>(static_cast<std::int32_t>(wy)));
    };
    const QPointF d = world(b) - world(a);
    return std::hypot(d.x() / 1048576.0, d.y() / 1048576.0);
}

void View::drawClippingFrame(painting::ViewPainter& viewPainter)
{
    using E = ClippingFrameEditor;
    const E editor(m_imageWidth, m_imageHeight);
    const auto& f = m_clippingFrame;
    // Inner edges have 14 fraction bits, so they are divided by 16384 before being mapped to the
    // widget. The other coordinate is passed as 0 because just one is read back.
    const auto edgeX = [&](int side) {
        return m_transform.imageToWidget.map(QPointF(editor.innerEdge(f, side) / 16384.0, 0)).x();
    };
    const auto edgeY = [&](int side) {
        return m_transform.imageToWidget.map(QPointF(0, editor.innerEdge(f, side) / 16384.0)).y();
    };
    const double L = edgeX(E::Left);
    const double R = edgeX(E::Right);
    const double T = edgeY(E::Top);
    const double B = edgeY(E::Bottom);
    const QRectF& w = m_transform.widgetRect;
    const double wr = w.x() + w.width();
    const double wb = w.y() + w.height();
    const QRect whole = w.toRect();

    QPainter& painter = viewPainter.painter;
    painter.save();
    painter.setClipping(true);
    painter.setPen(Qt::NoPen);
    // The union of the active bands. A corner shared by two of them is part of it once.
    QRegion active;
    if (f.Top.Active) {
        active += inclusiveRect(0, 0, wr, T);
    }
    if (f.Right.Active) {
        active += inclusiveRect(R, 0, wr, wb);
    }
    if (f.Bottom.Active) {
        active += inclusiveRect(0, B, wr, wb);
    }
    if (f.Left.Active) {
        active += inclusiveRect(0, 0, L, wb);
    }
    // Clipping to the bands and filling the whole picture keeps the pattern in step across bands
    // that meet. With no active side the region is empty and nothing is painted.
    painter.setClipRegion(active);
    painter.setBrush(QBrush(QColor(210, 0, 0), Qt::Dense6Pattern));
    painter.drawRect(whole);
    // What remains of the picture outside the inner rectangle belongs to inactive bands. Taking
    // the active region away as well leaves a corner shared by both kinds in red.
    painter.setClipRegion(QRegion(whole).subtracted(inclusiveRect(L, T, R, B)).subtracted(active));
    painter.setBrush(QBrush(QColor(0, 150, 0), Qt::Dense6Pattern));
    painter.drawRect(whole);

    const QColor inactiveHover(100, 255, 100);
    const QColor activeHover(255, 100, 100);
    // Stays empty when no band is hovered; the clip to it further down then lets nothing through.
    QRect band;
    QColor bandColour;
    const auto horizontal = [&](const quorva::analysis::ClippingFrameSide& s, double y1,
                                double y2) {
        bandColour = s.Active ? activeHover : inactiveHover;
        // An inactive band is highlighted over the full width. An active one reaches the picture's
        // side where the neighbour there is active too, and otherwise ends at that neighbour's
        // inner edge.
        const double x1 = s.Active ? (f.Left.Active ? 0.0 : L) : 0.0;
        const double x2 = s.Active ? (f.Right.Active ? wr : R) : wr;
        band = inclusiveRect(x1, y1, x2, y2);
    };
    const auto vertical = [&](const quorva::analysis::ClippingFrameSide& s, double x1, double x2) {
        bandColour = s.Active ? activeHover : inactiveHover;
        const double y1 = s.Active ? (f.Top.Active ? 0.0 : T) : 0.0;
        const double y2 = s.Active ? (f.Bottom.Active ? wb : B) : wb;
        band = inclusiveRect(x1, y1, x2, y2);
    };
    if ((m_hoverBands & E::Top) != 0) {
        horizontal(f.Top, 0, T);
    } else if ((m_hoverBands & E::Bottom) != 0) {
        horizontal(f.Bottom, B, wb);
    } else if ((m_hoverBands & E::Left) != 0) {
        vertical(f.Left, 0, L);
    } else if ((m_hoverBands & E::Right) != 0) {
        vertical(f.Right, R, wr);
    }
    painter.setClipRect(band);
    painter.setBrush(QBrush(bandColour, Qt::Dense6Pattern));
    painter.drawRect(whole);

    if (m_hoveredEdge == 0) {
        // This early return has to balance the save() above, as the end of the function does.
        painter.restore();
        return;
    }
    // The fills needed a clip; the outline, texts and arrows must not be cut by it.
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    QPen pen(QColor(QStringLiteral("#ccc")), 2.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawRect(inclusiveRect(L, T, R, B));

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Measured in the world between the corners of the inner rectangle: the width along its top
    // edge, the height along its left edge.
    const QString widthText =
        QStringLiteral("%1 mm").arg(worldDistance(QPointF(L, T), QPointF(R, T)), 0, 'f', 2);
    const QString heightText =
        QStringLiteral("%1 mm").arg(worldDistance(QPointF(L, T), QPointF(L, B)), 0, 'f', 2);
    const double wl = metrics.horizontalAdvance(widthText);
    const double hl = metrics.horizontalAdvance(heightText);
    const double midX = L + (R - L) / 2;
    const double midY = T + (B - T) / 2;
    painter.drawText(QPointF(midX - wl / 2, T + 15 + metrics.height() / 2), widthText);
    painter.save();
    // Turned by 270 degrees the text runs upwards, so it starts half its length below the middle:
    // with midY = 200 and a length of 60 it goes from 230 to 170.
    painter.translate(L + 15 + metrics.height() / 2, midY + hl / 2);
    painter.rotate(270);
    painter.drawText(QPointF(0, 0), heightText);
    painter.restore();

    pen.setWidthF(1.0);
    painter.setPen(pen);
    // The four arrows run outwards from the texts. They start 10 pixels from the text and end 20
    // pixels before the side they point to.
    painting::drawArrow(viewPainter, QPointF(midX + wl / 2 + 10, T + 15), QPointF(R - 20, T + 15),
                        4.0);
    painting::drawArrow(viewPainter, QPointF(midX - wl / 2 - 10, T + 15), QPointF(L + 20, T + 15),
                        4.0);
    painting::drawArrow(viewPainter, QPointF(L + 15, midY - hl / 2 - 10), QPointF(L + 15, T + 20),
                        4.0);
    painting::drawArrow(viewPainter, QPointF(L + 15, midY + hl / 2 + 10), QPointF(L + 15, B - 20),
                        4.0);

    if (m_draggedEdge != 0) {
        painter.setPen(QPen(QColor(50, 150, 200), 1));
        // Codes other than top, right and bottom can just be Left here, because the value was
        // taken from a hovered edge and is not 0.
        switch (m_draggedEdge) {
        case E::Top:
            painter.drawLine(QPointF(L, T), QPointF(R, T));
            break;
        case E::Right:
            painter.drawLine(QPointF(R, T), QPointF(R, B));
            break;
        case E::Bottom:
            painter.drawLine(QPointF(L, B), QPointF(R, B));
            break;
        default:
            painter.drawLine(QPointF(L, T), QPointF(L, B));
            break;
        }
    }
    painter.restore();
}

} // namespace dolvane::tasks::recognition
