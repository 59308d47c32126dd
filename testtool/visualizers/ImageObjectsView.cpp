/*
 * Shows one image with object outlines over it. Each request ends in the four-argument setData(),
 * which locks the weak references, sizes the widget to the image, schedules a repaint and then
 * announces the view through activate(). paintEvent() fits the image into the current widget
 * rectangle and maps the polygons with the same transform, so the outlines stay on their objects
 * at any size. The held image pointer is never null; an empty image stands for nothing to show.
 */
#include "testtool/visualizers/ImageObjectsView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPen>

#include <algorithm>

#include "client/gui/ImageConversion.h"
#include "client/gui/PolygonMapping.h"
#include "platform/kelm_qt/Painter.h"
#include "testtool/util/SignalManager.h"
#include "vision/analysis/Limits.h"

namespace tirsel::visualizers {

using util::SignalManager;

namespace {
// The image rectangle before the first image: that of a 640 x 480 image.
const QRectF DefaultImageRect(-1.0, -0.75, 2.0, 1.5);
const QRectF DefaultWidgetRect(0.0, 0.0, 640.0, 480.0);
} // namespace

ImageObjectsView::ImageObjectsView(QWidget* parent, SignalManager* hub)
    : QWidget(parent), m_transform(DefaultImageRect, DefaultWidgetRect, true),
      m_image(std::make_shared<const quorva::image::Image>())
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setMinimumSize(MinimumWidth, MinimumHeight);
    if (hub == nullptr) {
        hub = SignalManager::singleton();
    }
    // setData has four overloads, so qOverload has to name the one meant; a bare member pointer
    // would be ambiguous.
    connect(hub, &SignalManager::showImage, this,
            qOverload<quorva::image::ImageWPtrConst>(&ImageObjectsView::setData));
    connect(hub, &SignalManager::showObjects, this,
            qOverload<quorva::image::ImageWPtrConst, quorva::analysis::FrameWPtrConst,
                      quorva::database::MatchingsWPtrConst, int>(&ImageObjectsView::setData));
    connect(hub, &SignalManager::showNothing, this, &ImageObjectsView::clearData);
}

QSize ImageObjectsView::sizeHint() const
{
    return QSize(m_image->width(), m_image->height());
}

QColor ImageObjectsView::outlineColour(bool matched, bool selected)
{
    // A matched, selected object gets (0, 220, 0) and an unmatched, unselected one (0, 0, 130),
    // both with alpha 196.
    const int component = selected ? BrightComponent : DimComponent;
    return QColor(0, matched ? component : 0, matched ? 0 : component, Alpha);
}

void ImageObjectsView::resetTransform()
{
    // Only the image side is reset, since paintEvent() sets the widget rectangle afresh. As
    // elsewhere in this class, update() follows a changed rectangle.
    m_transform.imageRect = DefaultImageRect;
    m_transform.update();
}

void ImageObjectsView::setData(quorva::image::ImageWPtrConst image,
                               quorva::analysis::FrameWPtrConst frame,
                               quorva::database::MatchingsWPtrConst matchings, int objectIndex)
{
    // Locked once and kept, so the image tested here is the one drawn later, even if the project
    // drops it in between.
    std::shared_ptr<const quorva::image::Image> shown = image.lock();
    if (shown == nullptr || shown->width() <= 0 || shown->height() <= 0) {
        // Nothing to scale by: the record went away (or never had pixels) before the request
        // arrived, so the view shows nothing rather than an image rectangle of NaNs.
        clearData();
        emit cleared();
        return;
    }
    m_image = std::move(shown);
    const double aspect = static_cast<double>(m_image->height()) / m_image->width();
    // The width always spans -1 to 1 and the height follows the aspect ratio: 1280 x 720 gives
    // 0.5625 and a rectangle from (-1, -0.5625), 2 wide and 1.125 high.
    m_transform.imageRect = QRectF(-1.0, -aspect, 2.0, 2.0 * aspect);
    m_transform.update();

    // The maximum comes first because resize() is bounded by it: after a 640 x 480 image, a 1280 x
    // 960 one would otherwise stay at the old size.
    setMaximumSize(m_image->width(), m_image->height());
    resize(m_image->width(), m_image->height());
    // In the visualizer the parent is the page stack, the widget that the scroll area scrolls. It
    // takes size() and not the image size, because the minimum of 320 x 240 may have made the view
    // larger than a small image.
    if (parentWidget() != nullptr) {
        parentWidget()->resize(size());
    }

    // An expired or default-constructed reference locks to null, which paintEvent() takes as no
    // outlines; the shorter overloads rely on this.
    m_frame = frame.lock();
    m_matchings = matchings.lock();
    // The index is not checked against the frame: one that fits no drawn object just leaves every
    // outline dim.
    m_selectedObject = objectIndex;
    update();
    emit activate(this);
}

// The shorter overloads all pass -1, which no object index equals, so nothing is drawn as
// selected.
void ImageObjectsView::setData(quorva::image::ImageWPtrConst image,
                               quorva::analysis::FrameWPtrConst frame,
                               quorva::database::MatchingsWPtrConst matchings)
{
    setData(std::move(image), std::move(frame), std::move(matchings), -1);
}

void ImageObjectsView::setData(quorva::image::ImageWPtrConst image,
                               quorva::analysis::FrameWPtrConst frame)
{
    setData(std::move(image), std::move(frame), quorva::database::MatchingsWPtrConst(), -1);
}

// Receives the hub's showImage. The empty frame and matchings replace those of an earlier record,
// so its outlines do not stay over the new image.
void ImageObjectsView::setData(quorva::image::ImageWPtrConst image)
{
    setData(std::move(image), quorva::analysis::FrameWPtrConst(),
            quorva::database::MatchingsWPtrConst(), -1);
}

// Emits nothing itself: on showNothing the visualizer hears the hub directly, and setData() adds
// cleared() when an image is gone.
void ImageObjectsView::clearData()
{
    // An empty image and not null, because sizeHint(), image() and paintEvent() dereference the
    // pointer unchecked.
    m_image = std::make_shared<const quorva::image::Image>();
    m_frame.reset();
    m_matchings.reset();
    m_selectedObject = -1;
    resetTransform();
    update();
}

void ImageObjectsView::paintEvent(QPaintEvent*)
{
    // The widget rectangle keeps the image's aspect ratio from the top-left corner.
    QRectF target(rect());
    // For a 640 x 480 image the ratio is 2 / 1.5 = 1.333. An 800 x 480 widget is wider than that
    // (1.667), so the target becomes 640 x 480; a 640 x 600 widget is narrower (1.067), so its
    // height is cut to 480. The divisor is never zero, as setData() refuses images without pixels.
    const double imageRatio = m_transform.imageRect.width() / m_transform.imageRect.height();
    if (target.width() / target.height() > imageRatio) {
        target.setWidth(target.height() * imageRatio);
    } else {
        target.setHeight(target.width() / imageRatio);
    }
    m_transform.widgetRect = target;
    m_transform.update();

    kelm::qt::Painter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QImage picture = quorva::gui::toQImage(*m_image);
    if (!picture.isNull()) {
        painter.drawImage(target, picture);
    }

    // Both are needed, since the matchings decide the colours: a frame set without matchings
    // leaves the image alone.
    if (m_frame == nullptr || m_matchings == nullptr || m_frame->ObjectCount <= 0) {
        return;
    }
    // Both counts come with the data, so they are limited before they serve as bounds for the
    // array accesses below.
    const int objects =
        std::min<int>(m_frame->ObjectCount, static_cast<int>(quorva::analysis::MaxObjects));
    const int matchings =
        std::clamp<int>(m_matchings->count, 0, quorva::database::Matchings::MaxMatchings);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < objects; ++i) {
        // The index test comes first and guards the array access. Objects beyond the matchings
        // count as unmatched: with 5 objects and 3 matchings, objects 3 and 4 are blue.
        const bool matched =
            i < matchings && m_matchings->Matching[static_cast<std::size_t>(i)].TemplateID !=
                                 quorva::database::Matching::NoTemplate;
        QPen pen(outlineColour(matched, i == m_selectedObject));
        pen.setWidth(PenWidth);
        painter.setPen(pen);
        painter.drawPolygon(quorva::gui::mapPolygon(
                                m_transform, m_frame->Objects[static_cast<std::size_t>(i)].Polygon),
                            Qt::OddEvenFill);
    }
}

} // namespace tirsel::visualizers
