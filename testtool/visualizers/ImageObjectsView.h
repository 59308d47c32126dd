#pragma once

#include <QSize>
#include <QWidget>

#include <memory>

#include "client/gui/ImageViewTransform.h"
#include "testtool/util/WeakReferences.h"

class QPaintEvent;

namespace tirsel::util {
class SignalManager;
}

namespace tirsel::visualizers {

// Draws a record's image and, given its frame and matchings, the outer outline of every object
// over it: matched objects green, unmatched ones blue, the selected one brighter. It keeps shared
// references to what it shows, so the project may drop or replace the record meanwhile.
class ImageObjectsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 320;
    static constexpr int MinimumHeight = 240;
    static constexpr int PenWidth = 8;
    static constexpr int Alpha = 196;
    static constexpr int BrightComponent = 220;
    static constexpr int DimComponent = 130;

    // Follows the show requests of hub (the process-wide one when null).
    explicit ImageObjectsView(QWidget* parent = nullptr, util::SignalManager* hub = nullptr);

    // The image size in pixels: the largest size the view takes.
    QSize sizeHint() const override;

    const quorva::image::Image& image() const { return *m_image; }
    bool hasFrame() const { return m_frame != nullptr; }
    bool hasMatchings() const { return m_matchings != nullptr; }
    int selectedObject() const { return m_selectedObject; }
    // The mapping of the last paint (or of the last data set).
    const quorva::gui::ImageViewTransform& transform() const { return m_transform; }

    // The pen colour of object i for the held matchings and selection.
    static QColor outlineColour(bool matched, bool selected);

signals:
    // After new data has been set: the visualizer shows this view.
    void activate(QWidget* view);
    // A request's image was gone: the view holds nothing, and the visualizer shows nothing.
    void cleared();

public slots:
    // An image that is gone (or has no pixels) clears the view instead; a frame or matchings
    // that are gone draw the image alone.
    void setData(quorva::image::ImageWPtrConst image, quorva::analysis::FrameWPtrConst frame,
                 quorva::database::MatchingsWPtrConst matchings, int objectIndex);
    void setData(quorva::image::ImageWPtrConst image, quorva::analysis::FrameWPtrConst frame,
                 quorva::database::MatchingsWPtrConst matchings);
    void setData(quorva::image::ImageWPtrConst image, quorva::analysis::FrameWPtrConst frame);
    void setData(quorva::image::ImageWPtrConst image);
    void clearData();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resetTransform();

    quorva::gui::ImageViewTransform m_transform;
    std::shared_ptr<const quorva::image::Image> m_image;
    std::shared_ptr<const quorva::analysis::Frame> m_frame;
    std::shared_ptr<const quorva::database::Matchings> m_matchings;
    int m_selectedObject = -1;
};

} // namespace tirsel::visualizers
