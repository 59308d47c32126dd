#pragma once

#include <QMutex>
#include <QPoint>
#include <QRectF>
#include <atomic>
#include <cstdint>

#include "client/Client.h"
#include "client/UpdateEvent.h"
#include "configclient/tasks/StreamingImageView.h"
#include "vision/analysis/AnalyzerConfig.h"
#include "vision/analysis/RegionOfInterest.h"
#include "vision/image/Image.h"

namespace dolvane::project {
class ConfigurationChanges;
}

namespace dolvane::tasks::painting {
struct ViewPainter;
}

namespace dolvane::tasks::camera {

class ImageToolbar;
class ROIToolbar;

// The image area of the camera task: the live original image, the binarized image or both of
// the connected server (or of a replayed record), with the region of interest drawn over it and
// edited by mouse, and a colour-range selection for the threshold editor.
//
// Threads: noticeOf runs on the notifying thread. Only a new-data notice does work there: it
// copies the client's images into the view's buffers under imageMutex (the client's dataLock is
// already held by the notifier, so the order is dataLock, then imageMutex; the view never takes
// dataLock while it holds imageMutex; the mapping, m_transform, is guarded by imageMutex).
// Everything else is posted to the GUI thread.
class View : public StreamingImageView {
    Q_OBJECT

public:
    // Display modes.
    static constexpr int OriginalImage = 0;
    static constexpr int BinarizedImage = 1;
    static constexpr int BothImages = 2;

    // Interaction states.
    static constexpr int Idle = 0;
    static constexpr int RoiArmed = 1;
    static constexpr int RoiDragging = 2;
    static constexpr int ColourRangeArmed = 3;
    static constexpr int ColourRangeDragging = 4;

    // Listens to the client (unless its listener table is full) and takes region changes as
    // steps of `changes`; both outlive the view.
    View(quorva::com::client::Client& client, project::ConfigurationChanges& changes,
         QWidget* parent = nullptr);
    // Stops listening, waiting for a notice another thread is delivering.
    ~View() override;

    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode.load(); }

    int interactionState() const { return m_interactionState; }
    quorva::analysis::RegionOfInterest roi() const { return m_roi; }
    int hoveredEdges() const { return m_hoveredEdges; }
    double mmPerUnit() const { return m_mmPerUnit; }
    // View pixels to image pixels: the image width (of the original image, else of the server's
    // hello) over the image area's width; 0 while neither width is known.
    double pixelScale() const;
    // The image area of the last layout (view pixels, starting at the view's top-left corner).
    QRectF imageArea() const;
    // What the image is fitted into: left of the tool bars while they are shown, so that they
    // cover no image pixel.
    QRectF pictureArea() const override;

    ROIToolbar* roiToolbar() const { return m_roiToolbar; }
    ImageToolbar* imageToolbar() const { return m_imageToolbar; }

    // Ends a colour-range selection without a result (emits finishedCRS with an empty image).
    void cancelColourRangeSelection();

signals:
    // Once per colour-range selection: the selected part of the original image, or an empty
    // image when the selection was cancelled.
    void finishedCRS(quorva::image::Image& image);

public slots:
    void triggerCRS(bool on);

private slots:
    void onSetROIBtnClicked(bool checked);
    void onClearROIBtnClicked(bool);
    void onShowOrgImgClicked(bool);
    void onShowBinImgClicked(bool);
    void onShowBothImgsClicked(bool);

protected:
    void customEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The images the display mode shows: 1, 2 or 3.
    std::int32_t streamingMask() const override;
    int noticeOf(const quorva::com::client::UpdateEvent& event) override;

private:
    // False while neither shown nor replaying a record: then nothing is copied.
    bool takeImages();
    bool insideImageArea(const QPoint& p) const;
    // The width the pixel scale and the millimetre texts use (0 when unknown); the Locked forms
    // expect imageMutex to be held.
    int imageWidthLocked() const;
    double pixelScaleLocked() const;
    void endRoiSelection();
    void updateClearButton();
    void pushRoi(const quorva::analysis::RegionOfInterest& roi, const QString& text);
    void finishColourRange();

    // What the paint shows, from the view's copies under imageMutex (on the painting thread).
    void drawPicture(painting::ViewPainter& viewPainter, int mode, bool recordShown);
    void drawRoi(painting::ViewPainter& viewPainter, bool highlighted);
    void drawRubberBand(painting::ViewPainter& viewPainter);
    void drawRegionBox(painting::ViewPainter& viewPainter);
    void drawPointerBox(painting::ViewPainter& viewPainter);

    project::ConfigurationChanges& m_changes;

    mutable QMutex m_imageMutex;
    quorva::image::Image m_originalImage;  // imageMutex
    quorva::image::Image m_binarizedImage; // imageMutex
    bool m_bothImagesPresent = false;      // imageMutex
    std::atomic<int> m_displayMode{OriginalImage};
    int m_savedDisplayMode = OriginalImage;
    ROIToolbar* m_roiToolbar;
    ImageToolbar* m_imageToolbar;
    int m_interactionState = Idle;
    QPoint m_dragStart;
    QPoint m_dragCurrent;
    QPoint m_pointer;
    double m_mmPerUnit = 1.0;
    quorva::analysis::RegionOfInterest m_roi;
    int m_hoveredEdges = 0;
    bool m_edgeDragActive = false;
    bool m_edgeHovered = false;
};

} // namespace dolvane::tasks::camera
