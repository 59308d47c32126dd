#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vision/camera/CameraConfig.h"
#include "vision/logging/LogEntry.h"
#include "vision/logging/Logger.h"

namespace quorva::image {
class Image;
}

namespace quorva::camera {

// One kind of camera (a device or a virtual source). Not thread-safe on its own: the Camera
// calls every operation under its mutex, except that the images lent by grab() are read by the
// listeners until release().
class CameraImpl {
public:
    CameraImpl();
    virtual ~CameraImpl() = default;
    CameraImpl(const CameraImpl&) = delete;
    CameraImpl& operator=(const CameraImpl&) = delete;

    virtual bool isOpen() const = 0;
    // Acquires the device or buffers; throws CameraException on failure.
    virtual void open() = 0;
    virtual void close() = 0;

    // Takes one image. binarized receives the binarized image (or null when there is none);
    // original receives the grey image while the original-image flag is set, else null. Both
    // stay owned by the implementation and valid until release().
    virtual void grab(quorva::image::Image*& original, quorva::image::Image*& binarized) = 0;
    // Hands back what grab() lent.
    virtual void release() = 0;

    // Replaces the image source with a copy of image, or restores the device's own source with
    // null. Throws CameraException when the image cannot be taken.
    virtual void overrideImage(const quorva::image::Image* image) = 0;
    virtual bool isImageSourceOverridden() const = 0;

    // Size of the grabbed images in pixels.
    virtual std::int16_t getWidth() const = 0;
    virtual std::int16_t getHeight() const = 0;

    // Whether grab() delivers colour (planar HSV) images; decides which threshold editor the
    // configuration client offers for this kind of camera.
    virtual bool isColor() const = 0;

    // Whether grab() also delivers the grey image besides the binarized one.
    virtual void setOriginalImageEnabled(bool enabled) { m_originalImageEnabled = enabled; }
    bool isOriginalImageEnabled() const { return m_originalImageEnabled; }

    // The configuration currently in effect.
    const CameraConfig& getConfig() const { return m_config; }

    // Stores config as the configuration in effect, then tells configChanged() the previous and
    // the new values.
    void applyConfig(const CameraConfig& config);

    using LogQueue = std::vector<std::unique_ptr<quorva::logging::LogEntry>>;
    // With a queue, entries of log() wait there and the owner writes them to the logger once it
    // has released its lock, so that log listeners never run under the camera mutex. Without one
    // (the default) they are logged at once.
    void setLogQueue(LogQueue* queue) { m_logQueue = queue; }

protected:
    // Called by applyConfig() after the new record is stored; nothing to do in the base.
    virtual void configChanged(const CameraConfig& oldConfig, const CameraConfig& newConfig);

    // Logs on the "Camera" logger, or queues the entry (see setLogQueue).
    void log(std::int32_t level, std::string text);

    quorva::logging::Logger& m_logger;

private:
    LogQueue* m_logQueue = nullptr;
    CameraConfig m_config;
    bool m_originalImageEnabled = false;
};

} // namespace quorva::camera
