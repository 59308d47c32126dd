/*
 * Turns each binarized camera image into a frame of tracked objects. Outlines are read into one
 * point pool, lens-corrected if configured, filtered by length and nesting, tested against the
 * clipping frame, described and matched by position with the previous frame's objects. The frame
 * then goes to the listeners, and a re-analyze event measures cropped pieces again and publishes
 * once more. Where both mutexes are held, the frame mutex is taken first; each image works on its
 * own copy of the configuration.
 */
#include "vision/analysis/Analyzer.h"

#include <algorithm>
#include <limits>

#include "vision/Exception.h"
#include "vision/analysis/FourierDescriptor.h"
#include "vision/camera/CameraException.h"
#include "vision/camera/ImageSizeProvider.h"
#include "vision/concurrent/Lock.h"
#include "vision/image/Image.h"
#include "vision/logging/Logger.h"
#include "vision/logging/Logging.h"
#include "vision/util/FixedPoint.h"

namespace quorva::analysis {

using util::packPoint;
using util::pointX;
using util::pointY;
using util::truncInt16;

namespace {

// Whether the correction moves any point: a coefficient whose Q28 value is 0 gives the factor
// 1.0 exactly, so a record of such coefficients leaves every point as it is.
bool lensMovesPoints(const LensCorrection& params)
{
    // The shift rounds down: a coefficient of 3 becomes 0 and counts as no correction, while -1
    // stays -1 and counts as one.
    return std::any_of(params.K1.begin(), params.K1.end(),
                       [](std::int32_t coefficient) { return (coefficient >> 2) != 0; });
}

// Ends the extractor's pass however the analysis leaves.
class ExtractionPass {
public:
    explicit ExtractionPass(extraction::PolygonExtractor& extractor) : m_extractor(extractor) {}
    ~ExtractionPass() { m_extractor.end(); }
    ExtractionPass(const ExtractionPass&) = delete;
    ExtractionPass& operator=(const ExtractionPass&) = delete;

private:
    extraction::PolygonExtractor& m_extractor;
};

} // namespace

// The size provider may be null; clipping then uses the size of the analysed image. The frame's
// configuration starts as a copy of m_config, so it is filled before the first image arrives.
Analyzer::Analyzer(const camera::ImageSizeProvider* sizeProvider)
    : m_logger(logging::Logging::singleton().getLogger("Analysis")),
      m_extractor(extraction::PolygonExtractorFactory::singleton().create(m_config.implementation)),
      m_sizeProvider(sizeProvider), m_frameConfig(m_config)
{
    if (m_extractor == nullptr) {
        throw Exception("No polygon extractor is available.");
    }
}

Analyzer::~Analyzer() = default;

void Analyzer::checkConfig(const AnalyzerConfig& config)
{
    checkConfig(config, 0, 0);
}

void Analyzer::checkConfig(const AnalyzerConfig& config, std::int32_t imageWidth,
                           std::int32_t imageHeight)
{
    if (config.implementation == nullptr) {
        throw Exception("No polygon extractor selected.");
    }
    if (!lensCorrectionInRange(config.LensCorrectionParams, imageWidth, imageHeight)) {
        throw Exception("Lens correction coefficient out of range.");
    }
}

// Checks the whole configuration before anything is changed, so a rejected one leaves the current
// settings and extractor in place. The new settings apply from the next image, because
// onImageEvent() copies them at its start.
void Analyzer::setConfig(const AnalyzerConfig& config)
{
    // The bound follows the image analysed: the camera's, or the last one handed in. The size
    // is asked outside the frame mutex, which the capture thread holds while it asks the same.
    const camera::ImageSizeProvider* provider = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    {
        concurrent::Lock lock(m_frameMutex);
        provider = m_sizeProvider;
        width = m_imageWidth;
        height = m_imageHeight;
    }
    if (provider != nullptr) {
        width = provider->imageWidth();
        height = provider->imageHeight();
    }
    checkConfig(config, width, height);
    {
        concurrent::Lock lock(m_configMutex);
        // The extractor is rebuilt only when the implementation's identifier changes. The new one
        // replaces the old only after it was created, so a failure keeps extractor and
        // configuration matched. onImageEvent() holds this mutex while extracting, so the
        // extractor cannot be swapped in the middle of a pass.
        if (m_config.implementation == nullptr ||
            config.implementation->identifier() != m_config.implementation->identifier()) {
            auto extractor =
                extraction::PolygonExtractorFactory::singleton().create(config.implementation);
            if (extractor == nullptr) {
                throw Exception("The polygon extractor could not be created.");
            }
            m_extractor = std::move(extractor);
        }
        m_config = config;
    }
    m_logger.info("Config changed.");
}

AnalyzerConfig Analyzer::getConfig() const
{
    concurrent::Lock lock(m_configMutex);
    return m_config;
}

// Waits for an image in progress, since onImageEvent() holds the same mutex to its end. With null,
// setConfig() and markClipped() fall back to the size of the last analysed image.
void Analyzer::setImageSizeProvider(const camera::ImageSizeProvider* sizeProvider)
{
    concurrent::Lock lock(m_frameMutex);
    m_sizeProvider = sizeProvider;
}

bool Analyzer::innerContoursWanted() const
{
    concurrent::Lock lock(m_configMutex);
    return m_innerContoursWanted;
}

// Inner contours are read only while the last notification asked for advanced comparison; a change
// takes effect with the next image.
void Analyzer::onComparatorNotification(const database::ComparatorNotificationEvent& event)
{
    concurrent::Lock lock(m_configMutex);
    m_innerContoursWanted = event.advanced;
}

// Holds the frame mutex through analysis and publishing, so no other image event changes m_frame
// while listeners read it. The configuration mutex is released before publishing, so listeners do
// not run under it.
void Analyzer::onImageEvent(const camera::ImageEvent& event)
{
    if (event.binarizedImage == nullptr) {
        return;
    }
    concurrent::Lock frameLock(m_frameMutex);
    {
        concurrent::Lock configLock(m_configMutex);
        m_stopwatch.start();
        m_frameConfig = m_config;
        m_frameInner = m_innerContoursWanted;
        // The extractor clears the outermost ring of the region in the binarized image; the
        // image is the camera's own buffer of this grab, which the pipeline may change.
        auto& binarized = const_cast<image::Image&>(*event.binarizedImage);
        extract(binarized);
        // BrokenUp still has the value left from the previous frame, as it is cleared just below.
        // When it is set, the new objects keep the ID -1 and the matching is left to
        // onReAnalyze(): assignObjectIds() uses up LastObjectIDs, so matching here would leave
        // nothing for a second run.
        if (!m_frame.BrokenUp) {
            assignObjectIds(m_frame);
        }
        m_frame.BrokenUp = false;
        m_frame.ReAnalyzed = false;
        m_frame.Cuts.Count = 0;
        m_frame.ElapsedTime1stRun = m_stopwatch.elapsedMicros();
    }
    publish(event.originalImage, event.binarizedImage, event.overrideCounter);
}

void Analyzer::extract(image::Image& binarized)
{
    extraction::PolygonExtractor& extractor = *m_extractor;
    // Throws for unusable images before the frame is touched.
    extractor.begin(binarized, m_frameConfig.ROI, m_frameConfig.MaxPolygonError);
    // Created only after begin() has returned, so a begin() that throws is not followed by end().
    ExtractionPass pass(extractor);
    m_imageWidth = binarized.width();
    m_imageHeight = binarized.height();

    // Must come before ObjectCount is reset, which would lose the previous objects needed for
    // matching.
    saveLastObjects();
    Frame& frame = m_frame;
    frame.ObjectCount = 0;
    frame.PointPoolUsed = 0;
    const AnalyzerConfig& config = m_frameConfig;
    const bool correctLensPoints =
        config.PerformLensCorrection && lensMovesPoints(config.LensCorrectionParams);

    while (extractor.hasMore()) {
        // Each outline is read to the free end of the pool, but PointPoolUsed advances only when
        // it is kept. The points of a rejected outline are therefore overwritten by the next one.
        // Kept polygons borrow their points from the pool instead of owning them.
        PackedPoint* free = frame.PointPool.data() + frame.PointPoolUsed;
        const std::int32_t capacity = PointPoolSize - frame.PointPoolUsed;
        std::int32_t count = 0;
        if (extractor.isInner()) {
            if (!m_frameInner) {
                extractor.skip();
                continue;
            }
            if (!extractor.readPolygon(free, count, capacity)) {
                break;
            }
            if (extractor.isTruncated()) {
                continue; // an outline cut short by the pool would carry a wrong shape
            }
            if (correctLensPoints) {
                correctLens(config.LensCorrectionParams, free, count);
            }
            extractInner(free, count);
            continue;
        }

        // Skips further outer outlines but goes on with the loop, so inner contours can still be
        // added to objects already found.
        if (frame.ObjectCount >= MaxObjects || frame.PointPoolUsed > PointPoolReserveLimit) {
            extractor.skip();
            continue;
        }
        // The slot behind the last object is filled in place and counted only at the end of the
        // loop body; any earlier continue leaves it to be reused by the next outline.
        FrameObject& object = frame.Objects[static_cast<std::size_t>(frame.ObjectCount)];
        object.InnerContourCount = 0;
        object.ID = -1;
        object.Cropped = false;
        if (!extractor.readPolygon(free, count, capacity)) {
            break;
        }
        if (extractor.isTruncated()) {
            continue;
        }
        if (correctLensPoints) {
            correctLens(config.LensCorrectionParams, free, count);
        }
        object.Polygon.borrow(free, count);
        object.Polygon.update();
        const std::int32_t length = object.Polygon.Length;
        if (length < config.MinPolygonSize || length > config.MaxPolygonSize) {
            continue;
        }
        if (!config.AllowNestedObjects) {
            bool nested = false;
            // Only the centre is tested, and only against objects accepted earlier in this pass.
            for (std::int16_t i = 0; i < frame.ObjectCount && !nested; ++i) {
                nested = frame.Objects[static_cast<std::size_t>(i)].Polygon.contains(
                    object.Polygon.Position);
            }
            if (nested) {
                continue;
            }
        }
        frame.PointPoolUsed += count;
        markClipped(object);
        FourierDescriptor::compute(object.Polygon, object.FourierDescriptor);
        ++frame.ObjectCount;
    }
}

// Attaches an inner contour to the object that contains its centre. When no object contains it,
// the pool is not advanced and the points are overwritten.
void Analyzer::extractInner(PackedPoint* points, std::int32_t count)
{
    Frame& frame = m_frame;
    std::int32_t length = 0;
    PackedPoint centre = 0;
    Polygon::measure(points, count, length, centre);
    if (length < m_frameConfig.MinPolygonSize || length > m_frameConfig.MaxPolygonSize) {
        return;
    }
    if (frame.ObjectCount == 0) {
        frame.PointPoolUsed += count;
        return;
    }
    // Searches from the newest object backwards, so of several objects containing the centre the
    // one found last gets the contour.
    for (std::int32_t i = frame.ObjectCount - 1; i >= 0; --i) {
        FrameObject& object = frame.Objects[static_cast<std::size_t>(i)];
        if (!object.Polygon.contains(centre)) {
            continue;
        }
        if (object.InnerContourCount < MaxInnerContours) {
            Polygon& inner =
                object.InnerContours[static_cast<std::size_t>(object.InnerContourCount)];
            inner.borrow(points, count);
            inner.update();
            // Stored relative to the object's centre: with the object at x 1000 and the contour at
            // x 1200, the contour's x becomes 200. This must follow update(), which sets the
            // absolute position.
            inner.Position =
                packPoint(truncInt16(pointX(inner.Position) - pointX(object.Polygon.Position)),
                          truncInt16(pointY(inner.Position) - pointY(object.Polygon.Position)));
            ++object.InnerContourCount;
        }
        frame.PointPoolUsed += count;
        return;
    }
}

// Keeps the ID, position and rotation of each object for the next matching, then clears the ID so
// that a stale one cannot reappear.
void Analyzer::saveLastObjects()
{
    Frame& frame = m_frame;
    frame.LastObjectCount = frame.ObjectCount;
    for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        FrameObject& object = frame.Objects[index];
        frame.LastObjectIDs[index] = object.ID;
        frame.LastObjectPositions[index] = object.Polygon.Position;
        frame.LastObjectRotations[index] = object.FourierDescriptor.Rotation;
        object.ID = -1;
    }
}

std::int32_t Analyzer::nextObjectId()
{
    const std::int32_t id = m_objectIdCounter;
    // IDs stay non-negative: -1 means none.
    m_objectIdCounter = id == std::numeric_limits<std::int32_t>::max() ? 0 : id + 1;
    return id;
}

// Gives each object, in order, the ID of the nearest previous object within the tracking distance,
// or a new ID when there is none. The matching is greedy: an earlier object may take an ID for
// which a later one lies closer.
void Analyzer::assignObjectIds(Frame& frame)
{
    for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
        FrameObject& object = frame.Objects[static_cast<std::size_t>(i)];
        if (frame.LastObjectCount == 0) {
            object.ID = nextObjectId();
            continue;
        }
        const PackedPoint position = object.Polygon.Position;
        std::int32_t best = -1;
        std::int64_t bestDistance = 0;
        for (std::int16_t j = 0; j < frame.LastObjectCount; ++j) {
            const auto index = static_cast<std::size_t>(j);
            if (frame.LastObjectIDs[index] == -1) {
                continue;
            }
            // 64 bits are needed: each square can reach 2^30, and their sum 2^31 no longer fits a
            // signed 32-bit integer.
            const std::int64_t dx =
                truncInt16(pointX(frame.LastObjectPositions[index]) - pointX(position));
            const std::int64_t dy =
                truncInt16(pointY(frame.LastObjectPositions[index]) - pointY(position));
            const std::int64_t distance = dx * dx + dy * dy;
            // The strict comparison keeps the earlier candidate on a tie.
            if (distance < MaxTrackingDistanceSquared && (best < 0 || distance < bestDistance)) {
                best = j;
                bestDistance = distance;
            }
        }
        if (best >= 0) {
            object.ID = frame.LastObjectIDs[static_cast<std::size_t>(best)];
            // Marks the ID as taken, so two objects of one frame cannot inherit the same one.
            frame.LastObjectIDs[static_cast<std::size_t>(best)] = -1;
        } else {
            object.ID = nextObjectId();
        }
    }
}

// Tests the outline's bounding box against the active borders. Coordinates have their origin in
// the image centre, x runs from -16384 to 16384 and y from -aspect to aspect. For 640 x 480 the
// aspect is 12288, so a top border of size 1000 clips outlines whose top lies below -11288 in
// value, such as -11300.
bool Analyzer::isClipped(const Polygon& outline, const ClippingFrameConfig& clipping,
                         std::int32_t imageWidth, std::int32_t imageHeight)
{
    // Narrowed through 64 bits: an extreme image shape wraps instead of overflowing.
    const std::int16_t aspect = truncInt16(static_cast<std::int64_t>(
        static_cast<double>(imageHeight) / static_cast<double>(imageWidth) * 16384.0 + 0.5));
    // Top, Bottom, Left and Right are offsets from the centre, so the position is added to get
    // image coordinates.
    const std::int16_t px = pointX(outline.Position);
    const std::int16_t py = pointY(outline.Position);
    const std::int16_t top = truncInt16(py + outline.Top);
    const std::int16_t bottom = truncInt16(py + outline.Bottom);
    const std::int16_t left = truncInt16(px + outline.Left);
    const std::int16_t right = truncInt16(px + outline.Right);
    return (clipping.Top.Active && top < truncInt16(clipping.Top.Size - aspect)) ||
           (clipping.Right.Active && truncInt16(16384 - clipping.Right.Size) < right) ||
           (clipping.Bottom.Active && truncInt16(aspect - clipping.Bottom.Size) < bottom) ||
           (clipping.Left.Active && left < truncInt16(clipping.Left.Size - 16384));
}

void Analyzer::markClipped(FrameObject& object)
{
    std::int32_t width = m_imageWidth;
    std::int32_t height = m_imageHeight;
    if (m_sizeProvider != nullptr) {
        width = m_sizeProvider->imageWidth();
        height = m_sizeProvider->imageHeight();
    }
    // Also keeps isClipped() from dividing by a zero width.
    if (width <= 0 || height <= 0) {
        throw camera::CameraException("Camera not open.");
    }
    object.Clipped = isClipped(object.Polygon, m_frameConfig.ClippingFrame, width, height);
}

// Scales each point about the image centre by a gain that depends on its quadrant's coefficient
// and its squared distance from the centre. Points on an axis belong to the side with x <= 0 or y
// <= 0.
void Analyzer::correctLens(const LensCorrection& params, PackedPoint* points, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t x = pointX(points[i]);
        const std::int32_t y = pointY(points[i]);
        std::size_t quadrant;
        if (y <= 0) {
            quadrant = x > 0 ? 0 : 1;
        } else {
            quadrant = x > 0 ? 3 : 2;
        }
        const std::int64_t radiusSquared = std::int64_t{x} * x + std::int64_t{y} * y;
        // Coefficients are checked when they are set; the clamp keeps any other record from
        // wrapping the factor.
        const std::int64_t gain = std::clamp<std::int64_t>(
            lensGain(params.K1[quadrant], radiusSquared), std::numeric_limits<std::int16_t>::min(),
            std::numeric_limits<std::int16_t>::max());
        // The gain has 14 fraction bits, so 16384 leaves a point unchanged. With 20480, which is
        // 1.25, x 1000 becomes 1250; the shift rounds down, so -1001 becomes -1252.
        points[i] = packPoint(truncInt16((x * gain) >> 14), truncInt16((y * gain) >> 14));
    }
}

// Measures the cropped pieces of a broken-up frame again and publishes the frame. ReAnalyzed
// limits the work to the first event for a frame; later events only publish it again.
void Analyzer::onReAnalyze(const breakup::ReAnalyzeEvent& event)
{
    if (event.frame == nullptr) {
        return;
    }
    Frame& frame = *event.frame;
    if (!frame.ReAnalyzed) {
        frame.ReAnalyzed = true;
        if (frame.BrokenUp) {
            m_stopwatch.start();
            const std::int32_t minimum = m_frameConfig.MinPolygonSize;
            for (std::int16_t i = 0; i < frame.ObjectCount; ++i) {
                const auto index = static_cast<std::size_t>(i);
                if (!frame.Objects[index].Cropped) {
                    continue;
                }
                // Pieces too short to be objects are replaced by the last object.
                while (i < frame.ObjectCount && frame.Objects[index].Polygon.Length < minimum) {
                    --frame.ObjectCount;
                    if (i < frame.ObjectCount) {
                        frame.Objects[index] =
                            std::move(frame.Objects[static_cast<std::size_t>(frame.ObjectCount)]);
                    }
                }
                // The slot may now lie past the end or hold an uncropped object, whose descriptor
                // and clipping are still valid.
                if (i < frame.ObjectCount && frame.Objects[index].Cropped) {
                    FrameObject& object = frame.Objects[index];
                    FourierDescriptor::compute(object.Polygon, object.FourierDescriptor);
                    markClipped(object);
                }
            }
            // Runs after the removals, so dropped pieces neither take over a previous ID nor use
            // up a new one.
            assignObjectIds(frame);
            frame.ElapsedTime2ndRun = m_stopwatch.elapsedMicros();
        }
    }
    FrameEvent out;
    out.source = this;
    out.originalImage = event.originalImage;
    out.binarizedImage = event.binarizedImage;
    out.frame = &frame;
    out.overrideCounter = event.overrideCounter;
    notifyListeners(out);
}

void Analyzer::publish(const image::Image* original, const image::Image* binarized,
                       const std::uint8_t* overrideCounter)
{
    FrameEvent event;
    event.source = this;
    event.originalImage = original;
    event.binarizedImage = binarized;
    // Listeners get a pointer to the analyzer's own frame, which the next image overwrites, so
    // they must copy whatever they keep beyond the call.
    event.frame = &m_frame;
    event.overrideCounter = overrideCounter;
    notifyListeners(event);
}

} // namespace quorva::analysis
