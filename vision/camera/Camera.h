#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vision/camera/CameraConfig.h"
#include "vision/camera/CameraImpl.h"
#include "vision/camera/ImageEvent.h"
#include "vision/camera/ImageSizeProvider.h"
#include "vision/camera/PendingStreamingApplier.h"
#include "vision/concurrent/Mutex.h"
#include "vision/concurrent/Thread.h"
#include "vision/image/Image.h"
#include "vision/logging/Logger.h"
#include "vision/util/Observable.h"

namespace quorva::camera {

// Owner of the active camera implementation and of the capture thread that runs the whole
// recognition pipeline. Configuration changes and image-source overrides of an open camera are
// kept pending and applied by the capture thread between two grabs, so the pipeline never sees
// a camera in the middle of a change. Every grabbed image is published as an ImageEvent on the
// capture thread, without the camera mutex.
//
// Locks: the camera mutex guards the implementation and the pending records and is never held
// while a listener or the PendingStreamingApplier runs. open/close/setConfig from other threads
// are serialised by a second mutex that the capture thread never takes.
class Camera : public quorva::util::Observable<ImageEvent>,
               public quorva::concurrent::Thread,
               public ImageSizeProvider {
public:
    // Override counter of the camera's own image source.
    static constexpr std::uint8_t NoOverride = 255;
    // Override counters run from 0 to OverrideCounterRange - 1 and wrap.
    static constexpr std::uint8_t OverrideCounterRange = 64;

    // applier (may be null) is told right before an override or its reset takes effect; it
    // must outlive the capture thread (close the camera before destroying it).
    explicit Camera(PendingStreamingApplier* applier = nullptr);
    // Closes the camera; must not run on the capture thread.
    ~Camera() override;

    void setPendingStreamingApplier(PendingStreamingApplier* applier);

    // Creates the implementation of config's entry (the default entry with its own defaults
    // when config is null), opens it and starts the capture thread. Throws CameraException
    // "Camera already open." while the camera runs (always on the capture thread, which cannot
    // restart itself) and "Could not instanciate camera." when the factory makes nothing; a
    // failing open leaves the camera closed. After a listener's close it first waits for the
    // capture thread to finish.
    void open(const CameraConfig* config = nullptr);

    // Stops the capture thread and closes and destroys the implementation. Called from a
    // listener on the capture thread, it only stops the loop: the implementation is closed as
    // soon as the listeners have returned, and the camera can then be opened again.
    void close();

    bool isOpen() const;

    // The configuration in effect. Throws CameraException "Camera not open." while closed.
    CameraConfig getConfig() const;

    // Open camera: the configuration becomes pending and takes effect before the next grab
    // ("Config changed." is logged then). Closed camera (also one that a listener has just
    // closed): opens with it.
    void setConfig(const CameraConfig& config);

    // Keeps a copy of image as the pending image source (null: back to the camera's own
    // source) and returns the override counter that the frames of that source will carry: the
    // current counter plus one modulo 64 (0 after the own source), or 255 for null. Calls
    // before the next grab count from the same current counter. An image whose size differs
    // from the camera's, or which has no pixel bytes, is refused with CameraException and
    // changes nothing.
    std::uint8_t overrideImageSource(const quorva::image::Image* image);

    // Forwarded to the implementation; CameraException "Camera not open." while closed.
    bool isImageSourceOverridden() const;
    void setOriginalImageEnabled(bool enabled);

    // The implementation's image size in pixels; CameraException "Camera not open." while
    // closed.
    std::int16_t imageWidth() const override;
    std::int16_t imageHeight() const override;

protected:
    void run() override;

private:
    // Scoped hold of the camera mutex that writes the implementation's queued log entries after
    // releasing it.
    class Guard;

    void openLocked(const CameraConfig* config);
    void captureOnce();
    void applyPendingConfig();
    void applyPendingOverride();
    void releaseGrab();
    void reportFailure(const std::string& text);
    // Sleeps for the duration or until the loop is stopped. Camera mutex not held.
    void pause(std::chrono::milliseconds duration);
    // Closes and destroys the implementation; true when there was one. Camera mutex held.
    bool shutDownImplementation();
    // The implementation, or CameraException "Camera not open.". Camera mutex held.
    CameraImpl& implementation() const;
    // Why image cannot become the source of impl, or nothing when it can.
    static std::optional<std::string> overrideRefusal(const quorva::image::Image& image,
                                                      const CameraImpl& impl);

    quorva::logging::Logger& m_logger;

    mutable quorva::concurrent::Mutex m_mutex;
    std::condition_variable_any m_wake;
    mutable CameraImpl::LogQueue m_logQueue;
    std::unique_ptr<CameraImpl> m_implementation;
    CameraConfig m_pendingConfig;
    bool m_configPending = false;
    std::unique_ptr<quorva::image::Image> m_overrideImage;
    bool m_overridePending = false;
    // Counts override requests, so the capture thread notices one that arrived while it was
    // applying the streaming selection.
    std::uint32_t m_overrideRequests = 0;
    bool m_running = false;
    std::uint8_t m_currentCounter = NoOverride;
    std::uint8_t m_pendingCounter = NoOverride;
    PendingStreamingApplier* m_applier;

    // Serialises open, close and opening through setConfig on threads other than the capture
    // thread; taken before the camera mutex.
    std::mutex m_lifecycleMutex;
};

} // namespace quorva::camera
