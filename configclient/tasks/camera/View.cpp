/*
 * Shows the camera's picture and lets the user draw, adjust or clear a region of interest or pick
 * a colour sample with the mouse. Client events enter through noticeOf(), which takes new frames
 * into the view under m_imageMutex; customEvent() then updates tool bars, scale and region on the
 * GUI thread and asks for a repaint. m_interactionState decides what mouse, keys and painting do,
 * and a colour selection must return to Idle before the display mode is restored. Mouse points are
 * view pixels, while m_roi holds image pixels, with pixelScale() converting between them.
 */
#include "configclient/tasks/camera/View.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "configclient/project/ConfigurationChanges.h"
#include "configclient/tasks/camera/ImageRegion.h"
#include "configclient/tasks/camera/ImageToolbar.h"
#include "configclient/tasks/camera/ROIToolbar.h"
#include "configclient/tasks/camera/RoiGeometry.h"
#include "configclient/tasks/painting/Painting.h"
#include "vision/concurrent/Lock.h"

namespace dolvane::tasks::camera {

using quorva::analysis::AnalyzerConfig;
using quorva::analysis::RegionOfInterest;
using quorva::com::client::Client;
using quorva::com::client::UpdateEvent;
using quorva::image::Image;

namespace {

const QColor Blue(0, 160, 200, 255);

// Pixels between the tool bars and the view's edges, and between them and the image.
constexpr int ToolbarMargin = 10;

bool hasSize(const Image& image)
{
    return image.width() != 0 && image.height() != 0;
}

} // namespace

View::View(Client& client, project::ConfigurationChanges& changes, QWidget* parent)
    : StreamingImageView(client, parent), m_changes(changes), m_roiToolbar(new ROIToolbar),
      m_imageToolbar(new ImageToolbar)
{
    m_roiToolbar->hide();
    m_imageToolbar->checkMode(OriginalImage);
    m_imageToolbar->hide();

    auto* column = new QVBoxLayout;
    column->addWidget(m_imageToolbar);
    column->addWidget(m_roiToolbar);
    column->addStretch();
    // The tool bars were made without a parent; adding the column to the view's own layout makes
    // them its children, so the view deletes them. The stretches keep them in the top right
    // corner.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ToolbarMargin, ToolbarMargin, ToolbarMargin, ToolbarMargin);
    row->addStretch();
    row->addLayout(column);

    // Moves must arrive with no button held, both for finding region edges under the pointer and
    // for a selection stretched between two clicks. Click focus lets keyPressEvent() receive
    // Escape afterwards.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);

    using quorva::gui::widgets::IconToolButton;
    connect(m_roiToolbar->setROIButton, &IconToolButton::clicked, this, &View::onSetROIBtnClicked);
    connect(m_roiToolbar->clearROIButton, &IconToolButton::clicked, this,
            &View::onClearROIBtnClicked);
    connect(m_imageToolbar->showOrgImgButton, &IconToolButton::clicked, this,
            &View::onShowOrgImgClicked);
    connect(m_imageToolbar->showBinImgButton, &IconToolButton::clicked, this,
            &View::onShowBinImgClicked);
    connect(m_imageToolbar->showBothImgsButton, &IconToolButton::clicked, this,
            &View::onShowBothImgsClicked);

    listenToClient();
    // A view made while a connection stands shows its tool bars like one that saw it come.
    m_notices.post(UpdateEvent::ConnectionChanged);
}

View::~View()
{
    stopListening();
}

// Filters events on the notifying side: a returned kind goes on to customEvent(), while -1 drops
// the event. Frames are taken here and not in customEvent(), so when neither shown() nor
// recorded() holds they cost no image transfer and no repaint.
int View::noticeOf(const UpdateEvent& event)
{
    switch (event.kind) {
    case UpdateEvent::ConnectionChanged:
    case UpdateEvent::DatabaseChanged:
    case UpdateEvent::DatabaseConfigChanged:
    case UpdateEvent::AnalyzerConfigChanged:
        return event.kind;
    case UpdateEvent::NewData:
        // One repaint waiting is enough however fast frames arrive.
        return takeImages() ? event.kind : -1;
    default:
        return -1;
    }
}

bool View::takeImages()
{
    if (!shown() && !recorded()) {
        return false;
    }
    {
        // The notifier holds dataLock already; taking it again keeps this correct for any
        // caller, and the order dataLock -> imageMutex is the view's only one.
        quorva::concurrent::Lock data(m_client.dataLock);
        QMutexLocker images(&m_imageMutex);
        const std::int32_t mask = m_client.streamingMask;
        const bool original = (mask & 1) != 0;
        const bool binarized = (mask & 2) != 0;
        // The original sets the picture's geometry when it is streamed and has a size, otherwise
        // the binarized image does. With neither, the old rectangle stays.
        const Image* sized = original && hasSize(m_client.originalImage) ? &m_client.originalImage
                             : binarized && hasSize(m_client.binarizedImage)
                                 ? &m_client.binarizedImage
                                 : nullptr;
        if (sized != nullptr) {
            const QRectF rect = imageRectOf(sized->width(), sized->height());
            if (rect != m_transform.imageRect) {
                m_transform.imageRect = rect;
                m_transform.update();
            }
        }
        if (original) {
            m_originalImage = m_client.originalImage;
        }
        if (binarized) {
            m_binarizedImage = m_client.binarizedImage;
        }
        // True only when the latest frame carried both images. One that is not streamed keeps its
        // last content, so without this flag paintEvent() could lay an old binarized image over a
        // new original.
        m_bothImagesPresent = original && binarized;
    }
    return true;
}

// Bit 0 asks for the original image and bit 1 for the binarized one: OriginalImage gives 1,
// BinarizedImage 2 and BothImages 3. takeImages() reads the client's mask with the same bits.
std::int32_t View::streamingMask() const
{
    const int mode = m_displayMode.load();
    return ((mode == OriginalImage || mode == BothImages) ? 1 : 0) |
           ((mode == BinarizedImage || mode == BothImages) ? 2 : 0);
}

QRectF View::pictureArea() const
{
    const QRectF whole(rect());
    if (!m_imageToolbar->isVisibleTo(this) && !m_roiToolbar->isVisibleTo(this)) {
        return whole;
    }
    // The tool bars' column with the layout's margin on both sides.
    const int column =
        std::max(m_imageToolbar->sizeHint().width(), m_roiToolbar->sizeHint().width());
    // With tool bars whose wider hint is 40 pixels, an 800 pixel wide view leaves 800 - (40 + 20)
    // = 740 for the picture. The min() keeps the width from going below zero in a view narrower
    // than the column.
    return whole.adjusted(0, 0, -std::min<double>(whole.width(), column + 2 * ToolbarMargin), 0);
}

void View::setDisplayMode(int mode)
{
    // Cancelling comes first because it restores m_savedDisplayMode through a nested call to this
    // method; the mode asked for is then stored over it. The nested call finds the state Idle and
    // does not cancel again.
    if (m_interactionState == ColourRangeArmed || m_interactionState == ColourRangeDragging) {
        cancelColourRangeSelection();
    }
    m_displayMode.store(mode);
    m_imageToolbar->checkMode(mode);
    sendStreamingConfig();
    update();
}

void View::onShowOrgImgClicked(bool)
{
    setDisplayMode(OriginalImage);
}

void View::onShowBinImgClicked(bool)
{
    setDisplayMode(BinarizedImage);
}

void View::onShowBothImgsClicked(bool)
{
    setDisplayMode(BothImages);
}

void View::customEvent(QEvent* event)
{
    using quorva::gui::NoticePoster;
    std::uint32_t kinds = 0;
    m_notices.take(event, kinds);
    if (NoticePoster::has(kinds, UpdateEvent::ConnectionChanged)) {
        const bool on = connected();
        m_roiToolbar->setVisible(on);
        m_imageToolbar->setVisible(on);
        setCursor(Qt::ArrowCursor);
        m_hoveredEdges = 0;
        m_edgeDragActive = false;
        m_edgeHovered = false;
        // Asked here on the GUI thread rather than on the connecting thread.
        if (on && shown()) {
            sendStreamingConfig();
        }
    }
    if (NoticePoster::has(kinds, UpdateEvent::DatabaseChanged) ||
        NoticePoster::has(kinds, UpdateEvent::DatabaseConfigChanged)) {
        // The length of the first two entries is read as fixed point with 30 fractional bits: 2^30
        // gives 1.0 and 2^31 gives 2.0. At exactly 1.0 the labels leave out millimetres.
        const auto& matrix = m_client.databaseConfig().transform.CombinedMatrix;
        m_mmPerUnit = static_cast<double>(painting::fixedPointVectorLength(matrix[0], matrix[1])) *
                      std::ldexp(1.0, -30);
    }
    if (NoticePoster::has(kinds, UpdateEvent::AnalyzerConfigChanged)) {
        m_roi = m_client.analyzerConfig().ROI;
        updateClearButton();
    }
    // Every event repaints, a new frame's included.
    update();
}

void View::updateClearButton()
{
    const bool selecting = m_interactionState == RoiArmed || m_interactionState == RoiDragging;
    m_roiToolbar->clearROIButton->setEnabled(!selecting && m_roi.Width > 0 && m_roi.Height > 0);
}

// Expects m_imageMutex to be held, like pixelScaleLocked(); the painting methods use these two
// because paintEvent() already holds it.
int View::imageWidthLocked() const
{
    if (m_originalImage.width() > 0) {
        return m_originalImage.width();
    }
    // Binarized-only streaming: the hello's width is the server's image width.
    const auto hello = static_cast<std::int16_t>(m_client.imageWidth.load() & 0xFFFF);
    // The low 16 bits were read as a signed number: 640 stays 640, while 0xFFFF becomes -1 and is
    // returned as 0, meaning unknown.
    return hello > 0 ? hello : 0;
}

// Image pixels per view pixel: a 640 pixel wide image in a 320 pixel wide area gives 2.0. The
// result is 0.0 when either width is unknown, which also prevents a division by zero.
double View::pixelScaleLocked() const
{
    const double areaWidth = m_transform.widgetRect.width();
    const int width = imageWidthLocked();
    return (width > 0 && areaWidth > 0.0) ? width / areaWidth : 0.0;
}

double View::pixelScale() const
{
    QMutexLocker images(&m_imageMutex);
    return pixelScaleLocked();
}

QRectF View::imageArea() const
{
    QMutexLocker images(&m_imageMutex);
    return m_transform.widgetRect;
}

bool View::insideImageArea(const QPoint& p) const
{
    const QRectF area = imageArea();
    return p.x() >= 0 && p.y() >= 0 && p.x() <= area.width() && p.y() <= area.height();
}

// --- region of interest --------------------------------------------------------------------

void View::endRoiSelection()
{
    m_roiToolbar->setROIButton->checked = false;
    m_roiToolbar->setROIButton->update();
    m_interactionState = Idle;
    updateClearButton();
    setCursor(Qt::ArrowCursor);
}

// Starts from the client's current configuration and replaces just the region, so the other
// analyzer settings pass through unchanged. m_roi is not touched here.
void View::pushRoi(const RegionOfInterest& roi, const QString& text)
{
    AnalyzerConfig config = m_client.analyzerConfig();
    config.ROI = roi;
    m_changes.setAnalyzerConfig(config, text);
}

void View::onSetROIBtnClicked(bool checked)
{
    if (m_interactionState == ColourRangeArmed || m_interactionState == ColourRangeDragging) {
        cancelColourRangeSelection();
    }
    // Set after the cancelling above, which would otherwise put the state back to Idle.
    m_interactionState = checked ? RoiArmed : Idle;
    updateClearButton();
}

void View::onClearROIBtnClicked(bool)
{
    if (m_interactionState == ColourRangeArmed || m_interactionState == ColourRangeDragging) {
        cancelColourRangeSelection();
    }
    pushRoi(RegionOfInterest{}, tr("Clear region of interest (ROI)"));
    // m_roi is set here as well, so the repaint does not have to wait for the
    // AnalyzerConfigChanged notice.
    m_roi = RegionOfInterest{};
    m_interactionState = Idle;
    m_roiToolbar->clearROIButton->setEnabled(false);
    update();
}

// --- colour range ----------------------------------------------------------------------------

void View::triggerCRS(bool on)
{
    const bool running =
        m_interactionState == ColourRangeArmed || m_interactionState == ColourRangeDragging;
    if (!on) {
        if (running) {
            cancelColourRangeSelection();
        }
        return;
    }
    // The two selections share m_dragStart, m_dragCurrent and the state, so a region being drawn
    // is given up before colour picking begins.
    if (m_interactionState == RoiArmed || m_interactionState == RoiDragging) {
        endRoiSelection();
    }
    m_savedDisplayMode = m_displayMode.load();
    if (running) {
        cancelColourRangeSelection();
    }
    // The sample is cut from the original image, so that one has to be streamed and shown while
    // selecting.
    m_displayMode.store(OriginalImage);
    m_imageToolbar->checkMode(OriginalImage);
    sendStreamingConfig();
    update();
    m_interactionState = ColourRangeArmed;
}

void View::cancelColourRangeSelection()
{
    // Idle has to be set before setDisplayMode(), which would otherwise call back here without
    // end. Listeners then get a default-constructed image, so they hear of the end of a cancelled
    // selection too.
    m_interactionState = Idle;
    setCursor(Qt::ArrowCursor);
    setDisplayMode(m_savedDisplayMode);
    Image none;
    emit finishedCRS(none);
}

void View::finishColourRange()
{
    setCursor(Qt::ArrowCursor);
    // Left in a colour range state, setDisplayMode() below would cancel the selection and send a
    // second result.
    m_interactionState = Idle;
    const int x0 = std::min(m_dragStart.x(), m_dragCurrent.x());
    const int y0 = std::min(m_dragStart.y(), m_dragCurrent.y());
    const int x1 = std::max(m_dragStart.x(), m_dragCurrent.x());
    const int y1 = std::max(m_dragStart.y(), m_dragCurrent.y());
    Image selection;
    {
        QMutexLocker images(&m_imageMutex);
        const double s = pixelScaleLocked();
        const int ix0 = roundHalfUp(x0 * s);
        const int iy0 = roundHalfUp(y0 * s);
        const int ix1 = roundHalfUp(x1 * s);
        const int iy1 = roundHalfUp(y1 * s);
        // Both corner pixels belong to the selection, hence the + 1: at scale 2, a drag from x 10
        // to 20 covers pixels 20 to 40, which is 21 columns. The lock ends before the signal, so a
        // slot may call view methods that take m_imageMutex.
        copyImageRegion(m_originalImage, ix0, iy0, ix1 - ix0 + 1, iy1 - iy0 + 1, selection);
    }
    emit finishedCRS(selection);
    setDisplayMode(m_savedDisplayMode);
}

// --- input -----------------------------------------------------------------------------------

void View::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    // A selection starts with a left press inside the picture and another button gives it up; a
    // left press outside leaves it armed. The dragging states ignore presses, since the release
    // decides.
    switch (m_interactionState) {
    case RoiArmed:
        if (!left) {
            endRoiSelection();
        } else if (insideImageArea(p)) {
            m_dragStart = p;
            m_dragCurrent = p;
            m_interactionState = RoiDragging;
        }
        break;
    case ColourRangeArmed:
        if (!left) {
            cancelColourRangeSelection();
        } else if (insideImageArea(p)) {
            m_dragStart = p;
            m_dragCurrent = p;
            m_interactionState = ColourRangeDragging;
        }
        break;
    case Idle:
        // m_hoveredEdges stays as the last move left it for the whole drag, so the same edges keep
        // following the pointer.
        if (m_hoveredEdges != 0) {
            m_edgeDragActive = true;
        }
        break;
    default:
        break;
    }
    update();
}

void View::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_pointer = p;
    if (!connected()) {
        return;
    }
    const QRectF area = imageArea();
    const bool inside = insideImageArea(p);
    if (m_interactionState != Idle) {
        // The far corner stops at the right and bottom borders: in a 640 pixel wide area a pointer
        // at x 700 counts as 640. This also runs while just armed; the press then sets both
        // corners anew.
        m_dragCurrent = QPoint(std::min(p.x(), static_cast<int>(area.width())),
                               std::min(p.y(), static_cast<int>(area.height())));
        setCursor(inside ? Qt::CrossCursor : Qt::ArrowCursor);
        update();
        return;
    }
    if (!inside) {
        return;
    }
    const double s = pixelScale();
    // The region changes locally with each move and is pushed once, on release, so a drag makes
    // one configuration change. A pointer outside the picture leaves it as it was.
    if (m_edgeDragActive) {
        if (s > 0.0) {
            m_roi = dragEdges(m_roi, m_hoveredEdges, p, s);
        }
        update();
        return;
    }
    m_hoveredEdges = 0;
    if (m_roi.Width <= 0 || m_roi.Height <= 0 || !(s > 0.0)) {
        m_edgeHovered = false;
        return;
    }
    m_hoveredEdges = hoveredEdgesAt(m_roi, roundHalfUp(p.x() * s), roundHalfUp(p.y() * s));
    setCursor(edgeCursor(m_hoveredEdges));
    const bool wasHovered = m_edgeHovered;
    m_edgeHovered = m_hoveredEdges != 0;
    if (m_edgeHovered || wasHovered) {
        update();
    }
}

void View::mouseReleaseEvent(QMouseEvent* event)
{
    const bool left = event->button() == Qt::LeftButton;
    switch (m_interactionState) {
    case RoiDragging: {
        // A release on a region still too small keeps the drag alive. A click that just sets the
        // first corner therefore works like a held button: the pointer can move freely and a
        // second click ends the selection.
        if (!isRoiLargeEnough(m_dragCurrent, m_dragStart)) {
            return;
        }
        const double s = pixelScale();
        // Without a known image width no region can be computed; nothing is pushed.
        if (left && s > 0.0) {
            pushRoi(regionFromDrag(m_dragStart, m_dragCurrent, s),
                    tr("Set region of interest (ROI)"));
        }
        endRoiSelection();
        break;
    }
    case ColourRangeDragging:
        if (m_dragStart == m_dragCurrent) {
            return;
        }
        if (left) {
            finishColourRange();
        } else {
            cancelColourRangeSelection();
        }
        break;
    case Idle:
        if (m_edgeDragActive) {
            m_edgeDragActive = false;
            pushRoi(m_roi, tr("Modify region of interest (ROI)"));
        }
        break;
    default:
        break;
    }
    update();
}

void View::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_interactionState == RoiArmed || m_interactionState == RoiDragging) {
            endRoiSelection();
            update();
            return;
        }
        if (m_interactionState == ColourRangeArmed || m_interactionState == ColourRangeDragging) {
            cancelColourRangeSelection();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// --- painting --------------------------------------------------------------------------------

void View::paintEvent(QPaintEvent*)
{
    // Held until the picture is drawn, so takeImages() cannot change an image or the transform
    // half-way through.
    QMutexLocker images(&m_imageMutex);
    const PaintSource source = beginPicturePaint();
    if (source == PaintSource::Nothing) {
        return;
    }
    const int mode = m_displayMode.load();
    if (mode == BothImages) {
        if (!hasSize(m_originalImage) || !hasSize(m_binarizedImage) || !m_bothImagesPresent) {
            return;
        }
    } else if (!hasSize(mode == BinarizedImage ? m_binarizedImage : m_originalImage)) {
        return;
    }
    paintPicture([this, mode, source](painting::ViewPainter& viewPainter) {
        drawPicture(viewPainter, mode, source == PaintSource::Record);
    });
}

// Draws from back to front: image, region, rubber band or colour rectangle, text box, and the
// frame last when recordShown is set. The region is highlighted only in Idle, so it steps back
// behind a selection in progress.
void View::drawPicture(painting::ViewPainter& viewPainter, int mode, bool recordShown)
{
    if (mode == BothImages) {
        painting::drawThresholdImage(viewPainter, m_originalImage, m_binarizedImage);
    } else {
        painting::drawCameraImage(viewPainter,
                                  mode == BinarizedImage ? m_binarizedImage : m_originalImage);
    }
    if (m_roi.Width > 0 && m_roi.Height > 0) {
        drawRoi(viewPainter, m_interactionState == Idle);
    }
    QPainter& painter = viewPainter.painter;
    if (m_interactionState == RoiDragging) {
        drawRubberBand(viewPainter);
    } else if (m_interactionState == ColourRangeDragging) {
        painter.setBrush(QBrush(QColor(180, 240, 255, 64), Qt::SolidPattern));
        painter.setPen(QPen(Blue, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRect(QRect(m_dragStart, m_dragCurrent));
    }
    if (m_interactionState == RoiDragging) {
        drawRegionBox(viewPainter);
    } else if (m_interactionState != Idle) {
        drawPointerBox(viewPainter);
    }
    if (recordShown) {
        painting::drawFrameRect(viewPainter);
    }
}

void View::drawRoi(painting::ViewPainter& viewPainter, bool highlighted)
{
    QPainter& painter = viewPainter.painter;
    const double s = pixelScaleLocked();
    if (!(s > 0.0)) {
        return;
    }
    const double t = 1.0 / s;
    painter.save();
    const QColor regionColour = highlighted ? QColor(0, 160, 200, 175) : QColor(100, 100, 100, 175);
    const QColor textColour = highlighted ? QColor(Qt::white) : QColor(Qt::gray);
    const QColor frameColour = m_edgeHovered ? Blue : regionColour;
    const QRectF r(m_roi.X * t, m_roi.Y * t, m_roi.Width * t, m_roi.Height * t);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(frameColour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(r);

    // arg() fills the lowest free number each time, so width and height go to %1 and %2 although
    // the text shows the position first.
    QString label = QString::fromUtf8("Region of interest (ROI) @ (%3,%4): %1x%2 px²")
                        .arg(m_roi.Width)
                        .arg(m_roi.Height)
                        .arg(m_roi.X)
                        .arg(m_roi.Y);
    const int width = imageWidthLocked();
    if (m_mmPerUnit != 1.0 && width > 0) {
        // One unit is half the image width, for heights too. In a 640 pixel wide image a 160 pixel
        // side is 160 / 320 = 0.5 units, and with 50 mm per unit it reads 25.0 mm.
        const double unit = width / 2.0;
        label += QString::fromUtf8(" (%1x%2 mm²)")
                     .arg(m_roi.Width / unit * m_mmPerUnit, 0, 'f', 1)
                     .arg(m_roi.Height / unit * m_mmPerUnit, 0, 'f', 1);
    }
    const QFontMetrics metrics = painter.fontMetrics();
    const double boxHeight = metrics.height() + 6;
    const double boxWidth = metrics.horizontalAdvance(label) + 20;
    QRectF box(r.x() + 1, r.y() + 1, boxWidth, boxHeight);
    if (m_roi.Y > boxHeight) {
        box.moveTopLeft(QPointF(r.x() - 1, r.y() - 1 - boxHeight));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(frameColour);
    painter.drawRoundedRect(box, 2.0, 2.0, Qt::AbsoluteSize);
    painter.setPen(textColour);
    painter.drawText(box.topLeft() + QPointF(10, 14), label);

    if (highlighted) {
        // The hatching is drawn over the viewport, but the clip leaves just the picture outside
        // the region and its label. restore() below lifts the clip again for the drawing that
        // follows.
        QRegion outside(viewPainter.imageArea().toRect());
        outside -= QRegion(r.toRect());
        outside -= QRegion(box.toRect());
        painter.setClipRegion(outside);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(regionColour, Qt::BDiagPattern));
        painter.drawRect(painter.viewport());
    }
    painter.restore();
}

void View::drawRubberBand(painting::ViewPainter& viewPainter)
{
    QPainter& painter = viewPainter.painter;
    // The same test as on release, so red means that letting go now would not set the region.
    const bool large = isRoiLargeEnough(m_dragCurrent, m_dragStart);
    const QColor colour = large ? Blue : QColor(Qt::red);
    QPen pen(colour, 2);
    pen.setDashPattern({3.0, 3.0});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(m_dragStart, m_dragCurrent));
    if (!large) {
        return;
    }
    painter.setPen(QPen(colour, 4, Qt::SolidLine));
    const QPoint& a = m_dragStart;
    const QPoint& b = m_dragCurrent;
    // The sign of the drag turns the corner marks inwards in any direction. From (100, 100) to
    // (40, 160) dx is -25 and dy 25, so the mark at the start runs to x 75 and the one at the far
    // corner to x 65.
    const int dx = b.x() <= a.x() ? -25 : 25;
    const int dy = b.y() <= a.y() ? -25 : 25;
    painter.drawLine(a.x(), a.y(), a.x() + dx, a.y());
    painter.drawLine(a.x(), a.y(), a.x(), a.y() + dy);
    painter.drawLine(b.x(), b.y(), b.x() - dx, b.y());
    painter.drawLine(b.x(), b.y(), b.x(), b.y() - dy);
    painter.drawLine(a.x(), b.y(), a.x() + dx, b.y());
    painter.drawLine(a.x(), b.y(), a.x(), b.y() - dy);
    painter.drawLine(b.x(), a.y(), b.x(), a.y() + dy);
    painter.drawLine(b.x(), a.y(), b.x() - dx, a.y());
}

void View::drawRegionBox(painting::ViewPainter& viewPainter)
{
    QPainter& painter = viewPainter.painter;
    const double s = pixelScaleLocked();
    const bool large = isRoiLargeEnough(m_dragCurrent, m_dragStart);
    const int dxView = std::abs(m_dragCurrent.x() - m_dragStart.x());
    const int dyView = std::abs(m_dragCurrent.y() - m_dragStart.y());
    QString widthLine = tr("Width: %1 px").arg(roundHalfUp(dxView * s));
    QString heightLine = tr("Height: %1 px").arg(roundHalfUp(dyView * s));
    const double areaWidth = m_transform.widgetRect.width();
    if (m_mmPerUnit != 1.0 && areaWidth > 0.0) {
        widthLine += QString(" (%1 mm)").arg(dxView / (areaWidth / 2.0) * m_mmPerUnit, 0, 'f', 1);
        heightLine += QString(" (%1 mm)").arg(dyView / (areaWidth / 2.0) * m_mmPerUnit, 0, 'f', 1);
    }
    const QString origin = tr("Origin @ (%1, %2)")
                               .arg(roundHalfUp(m_dragStart.x() * s))
                               .arg(roundHalfUp(m_dragStart.y() * s));
    const QString setText = tr("Left click to set ROI.");
    const QString hint = large ? setText : tr("This ROI is too small.");

    const QFontMetrics metrics = painter.fontMetrics();
    const int textWidth =
        std::max({metrics.horizontalAdvance(origin), metrics.horizontalAdvance(widthLine),
                  metrics.horizontalAdvance(heightLine), metrics.horizontalAdvance(setText)});
    const double boxWidth = textWidth + 20;
    const double boxHeight = (metrics.height() + 2) * 5;
    const QColor colour = large ? Blue : QColor(Qt::red);
    QColor outline = colour;
    outline.setAlpha(215);
    const QRect viewport = painter.viewport();
    // The box sits 10 pixels off the pointer and moves back by what would stick out. With a
    // viewport of 800, the pointer at 700 and a box of 150, the overflow is 700 + 13 + 150 - 800 =
    // 63, so it starts at 647 and ends 3 pixels before the border.
    const QRectF box(m_dragCurrent.x() + 10 -
                         std::max(0.0, m_dragCurrent.x() + 13 + boxWidth - viewport.width()),
                     m_dragCurrent.y() + 10 -
                         std::max(0.0, m_dragCurrent.y() + 13 + boxHeight - viewport.height()),
                     boxWidth, boxHeight);
    painter.setPen(QPen(outline, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawRoundedRect(box, 5.0, 5.0, Qt::AbsoluteSize);
    painter.setPen(colour);
    const QString lines[] = {origin, widthLine, heightLine, QString(), hint};
    for (int k = 0; k < 5; ++k) {
        if (!lines[k].isEmpty()) {
            painter.drawText(box.topLeft() + QPointF(10, 15 + k * metrics.height()), lines[k]);
        }
    }
}

void View::drawPointerBox(painting::ViewPainter& viewPainter)
{
    QPainter& painter = viewPainter.painter;
    const QRectF area = m_transform.widgetRect;
    const QPoint p = m_pointer;
    // mouseMoveEvent() stores m_pointer without limiting it, so a pointer outside the picture has
    // to be ruled out here.
    if (!(p.x() > 0 && p.x() <= area.width() && p.y() > 0 && p.y() <= area.height())) {
        return;
    }
    const double s = pixelScaleLocked();
    const QString text = QString("(%1, %2)")
                             .arg(QString::number(static_cast<int>(p.x() * s)),
                                  QString::number(static_cast<int>(p.y() * s)));
    const QFontMetrics metrics = painter.fontMetrics();
    const double boxWidth = metrics.horizontalAdvance(text) + 20;
    const double boxHeight = metrics.height() + 10;
    const QRect viewport = painter.viewport();
    const QRectF box(
        p.x() + 10 - std::max(0.0, m_dragCurrent.x() + 13 + boxWidth - viewport.width()),
        p.y() + 10 - std::max(0.0, m_dragCurrent.y() + 13 + boxHeight - viewport.height()),
        boxWidth, boxHeight);
    painter.setPen(QPen(QColor(0, 160, 200, 215), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawRoundedRect(box, 5.0, 5.0, Qt::AbsoluteSize);
    painter.setPen(Blue);
    painter.drawText(box.topLeft() + QPointF(10, 15), text);
}

} // namespace dolvane::tasks::camera
