#pragma once

#include <cstdint>
#include <memory>

#include "vision/analysis/AnalyzerConfig.h"
#include "vision/analysis/Frame.h"
#include "vision/analysis/FrameEvent.h"
#include "vision/analysis/extraction/PolygonExtractor.h"
#include "vision/breakup/ReAnalyzeEvent.h"
#include "vision/camera/ImageEvent.h"
#include "vision/concurrent/Mutex.h"
#include "vision/database/ComparatorNotificationEvent.h"
#include "vision/util/Listener.h"
#include "vision/util/Observable.h"
#include "vision/util/Timer.h"

namespace quorva::camera {
class ImageSizeProvider;
}
namespace quorva::logging {
class Logger;
}

namespace quorva::analysis {

// Turns each binarized image into a Frame of up to 25 objects (outline, Fourier descriptor,
// clipping flag, inner contours, an ID that follows the object from image to image) and
// publishes it as a FrameEvent. Takes the frame back from the polygon divider, recomputes the
// objects it cut and publishes the frame again.
//
// Analysis runs on the camera's capture thread and allocates nothing: the outlines live in the
// frame's point pool. The frame mutex is held from the start of an analysis until every
// FrameEvent listener has returned; setConfig and the comparator notification take only the
// configuration mutex, which the analysis holds while it extracts.
class Analyzer : public util::Observable<FrameEvent>,
                 public util::Listener<camera::ImageEvent>,
                 public util::Listener<breakup::ReAnalyzeEvent>,
                 public util::Listener<database::ComparatorNotificationEvent> {
public:
    // Squared distance (Q28) below which an object keeps the ID of a previous image's object.
    static constexpr std::int32_t MaxTrackingDistanceSquared = 2684355; // a distance of 0.1
    // New outer outlines are taken only while at most this many pool points are in use.
    static constexpr std::int32_t PointPoolReserveLimit = PointPoolSize - 4;

    // sizeProvider gives the image size for the clipping test (the server passes its camera);
    // without one the size of the analysed image is used. It must outlive the analyzer.
    explicit Analyzer(const camera::ImageSizeProvider* sizeProvider = nullptr);
    ~Analyzer() override;
    Analyzer(const Analyzer&) = delete;
    Analyzer& operator=(const Analyzer&) = delete;

    // Takes the configuration: checks it (see checkConfig), replaces the extractor when the
    // entry changed, copies the record and logs "Config changed.". A rejected record changes
    // nothing.
    void setConfig(const AnalyzerConfig& config);
    // A copy of the configuration.
    AnalyzerConfig getConfig() const;
    // Throws quorva::Exception when the record cannot be used: no extractor entry, or a lens
    // coefficient whose correction factor would leave the 16-bit range inside a width x height
    // image (setConfig passes the image analysed); without a size, inside a square image.
    static void checkConfig(const AnalyzerConfig& config);
    static void checkConfig(const AnalyzerConfig& config, std::int32_t imageWidth,
                            std::int32_t imageHeight);

    void setImageSizeProvider(const camera::ImageSizeProvider* sizeProvider);

    // Analyses the event's binarized image (its outermost ring is cleared) and publishes the
    // frame. Throws quorva::Exception for a colour or too small image, CameraException
    // "Camera not open." when the size provider reports no image size.
    void onImageEvent(const camera::ImageEvent& event);
    // Recomputes the objects the divider cut (once per image) and publishes the frame again.
    // Runs inside onImageEvent's publication, on the capture thread.
    void onReAnalyze(const breakup::ReAnalyzeEvent& event);
    // Inner contours are extracted only while the selected comparator compares them.
    void onComparatorNotification(const database::ComparatorNotificationEvent& event);

    void onEvent(const camera::ImageEvent& event) override { onImageEvent(event); }
    void onEvent(const breakup::ReAnalyzeEvent& event) override { onReAnalyze(event); }
    void onEvent(const database::ComparatorNotificationEvent& event) override
    {
        onComparatorNotification(event);
    }

    bool innerContoursWanted() const;

    // The configuration mutex, for readers and writers of the configuration section that hold
    // it across the whole section.
    concurrent::Mutex& configMutex() const { return m_configMutex; }

    // The analyzer's frame. Read it on the analysing thread or while no image is analysed.
    const Frame& frame() const { return m_frame; }

    // In-place radial lens correction of Q14 points with the given coefficients (Q30).
    static void correctLens(const LensCorrection& params, PackedPoint* points, std::int32_t count);
    // Whether the outline (absolute Position) reaches an active side of the clipping frame of
    // an image of the given pixel size.
    static bool isClipped(const Polygon& outline, const ClippingFrameConfig& frame,
                          std::int32_t imageWidth, std::int32_t imageHeight);

private:
    void saveLastObjects();
    void extract(image::Image& binarized);
    void extractInner(PackedPoint* points, std::int32_t count);
    void assignObjectIds(Frame& frame);
    void markClipped(FrameObject& object);
    std::int32_t nextObjectId();
    void publish(const image::Image* original, const image::Image* binarized,
                 const std::uint8_t* overrideCounter);

    logging::Logger& m_logger;
    mutable concurrent::Mutex m_configMutex;
    concurrent::Mutex m_frameMutex;
    AnalyzerConfig m_config;
    std::unique_ptr<extraction::PolygonExtractor> m_extractor;
    bool m_innerContoursWanted = true;
    const camera::ImageSizeProvider* m_sizeProvider;

    // State of the frame being analysed, only touched with the frame mutex held.
    Frame m_frame;
    AnalyzerConfig m_frameConfig; // configuration taken at the start of the analysis
    bool m_frameInner = true;
    std::int32_t m_imageWidth = 0; // size of the analysed image, the clipping test's default
    std::int32_t m_imageHeight = 0;
    std::int32_t m_objectIdCounter = 0;
    util::Timer m_stopwatch;
};

} // namespace quorva::analysis
