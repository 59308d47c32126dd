/*
 * Drives one camera implementation from a capture thread and passes the grabbed images to the
 * listeners. Each pass of the loop applies a pending configuration, then a pending still-image
 * override, grabs, notifies the listeners without holding the camera mutex, and releases the grab.
 * Configuration changes for a running camera and image overrides are left in fields under m_mutex
 * for the loop to pick up. m_lifecycleMutex serialises opening and closing and is taken before
 * m_mutex. Clearing m_running ends the loop, after which the implementation is shut down.
 */
#include "vision/camera/Camera.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "vision/camera/CameraException.h"
#include "vision/camera/CameraFactory.h"
#include "vision/logging/Logging.h"

namespace quorva::camera {

using quorva::image::Image;

// Holds the camera mutex for a scope. Implementations put log entries into m_logQueue; the
// destructor takes them out while still locked and logs them after unlocking, so that logging
// never runs under the camera mutex.
class Camera::Guard {
public:
    explicit Guard(const Camera& camera) : m_camera(camera) { m_camera.m_mutex.lock(); }

    ~Guard()
    {
        CameraImpl::LogQueue entries;
        entries.swap(m_camera.m_logQueue);
        m_camera.m_mutex.unlock();
        try {
            for (auto& entry : entries) {
                m_camera.m_logger.log(std::move(entry));
            }
        } catch (const std::exception&) {
            // Nothing sensible is left to do with a log entry that cannot be logged.
        }
    }

    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    const Camera& m_camera;
};

namespace {

constexpr std::chrono::milliseconds FramePause{100};
// Limits a failure that repeats on every pass to about one log entry a second.
constexpr std::chrono::milliseconds FailurePause{1000};

// How often the capture thread asks the applier again when overrides keep arriving while it
// runs; after that the newest override is applied with the selection it has.
constexpr int MaxStreamingRetries = 8;

// The entry a configuration selects; a record without one means the factory's first entry.
const CameraConfig::Entry* entryOf(const CameraConfig& config)
{
    return config.implementation != nullptr ? config.implementation
                                            : CameraFactory::singleton().first();
}

// Lets two configurations be compared by kind of camera: one without an entry equals one that
// names the factory's first entry. Returns -1 when the factory has no entry.
std::int32_t identifierOf(const CameraConfig& config)
{
    const CameraConfig::Entry* entry = entryOf(config);
    return entry != nullptr ? entry->identifier() : -1;
}

} // namespace

Camera::Camera(PendingStreamingApplier* applier)
    : m_logger(quorva::logging::Logging::singleton().getLogger("Camera")), m_applier(applier)
{
}

// close() also joins the capture thread; an exception is logged because it must not leave a
// destructor.
Camera::~Camera()
{
    try {
        close();
    } catch (const std::exception& e) {
        m_logger.fatal(e.what());
    }
}

// The capture thread calls the applier without the mutex, so a replaced applier may still be
// running when this returns and has to outlive that call.
void Camera::setPendingStreamingApplier(PendingStreamingApplier* applier)
{
    Guard guard(*this);
    m_applier = applier;
}

void Camera::open(const CameraConfig* config)
{
    if (isCurrentThread()) {
        // The listeners run while an implementation exists; this thread cannot start itself.
        throw CameraException("Camera already open.");
    }
    std::lock_guard<std::mutex> lifecycle(m_lifecycleMutex);
    openLocked(config);
}

// The caller holds m_lifecycleMutex, so no other open or close can come between the steps. On
// failure the camera stays closed.
void Camera::openLocked(const CameraConfig* config)
{
    {
        Guard guard(*this);
        // An implementation without a running loop is being shut down by a capture thread that a
        // listener stopped; the join below waits for it.
        if (m_implementation && m_running) {
            throw CameraException("Camera already open.");
        }
    }
    // Must run without the camera mutex, because the finishing capture thread needs it to shut
    // down its implementation.
    join();
    {
        Guard guard(*this);
        if (m_implementation) {
            throw CameraException("Camera already open.");
        }
    }

    std::string name;
    {
        Guard guard(*this);
        const CameraConfig defaults;
        const CameraConfig::Entry* entry = entryOf(config != nullptr ? *config : defaults);
        std::unique_ptr<CameraImpl> impl = CameraFactory::singleton().create(entry);
        if (!impl) {
            throw CameraException("Could not instanciate camera.");
        }
        // Connected before applyConfig and open, so that the entries of both reach the queue.
        impl->setLogQueue(&m_logQueue);
        if (config != nullptr) {
            impl->applyConfig(*config);
        }
        impl->open();

        m_implementation = std::move(impl);
        // Only a pending configuration is dropped here. An override requested while the camera was
        // closed stays pending and is applied in the first pass.
        m_configPending = false;
        m_currentCounter = NoOverride;
        // The new thread first waits for the mutex held here, so it sees the finished set-up.
        m_running = true;
        try {
            start();
        } catch (...) {
            // Without a thread nothing would ever shut this implementation down, so the opening is
            // undone.
            m_running = false;
            shutDownImplementation();
            throw;
        }
        name = entry != nullptr ? entry->name() : std::string();
    }
    m_logger.fine("Camera \"" + name + "\" opened.");
}

// Called by a listener on the capture thread, it only clears the flag, since a thread cannot join
// itself; run() then does the shutdown. From any other thread it returns after the capture thread
// has ended.
void Camera::close()
{
    if (isCurrentThread()) {
        Guard guard(*this);
        m_running = false;
        return;
    }

    std::lock_guard<std::mutex> lifecycle(m_lifecycleMutex);
    {
        Guard guard(*this);
        m_running = false;
    }
    // Cuts short a pause of the capture thread. The flag was changed under the mutex, so the
    // wake-up cannot be missed.
    m_wake.notify_all();
    join();

    bool closed;
    {
        Guard guard(*this);
        // run() has usually shut the implementation down already; the result makes sure that only
        // one of the two logs the closing.
        closed = shutDownImplementation();
    }
    if (closed) {
        m_logger.info("Camera closed.");
    }
}

bool Camera::isOpen() const
{
    Guard guard(*this);
    return m_implementation && m_implementation->isOpen();
}

// Returns what the implementation uses now; a configuration still waiting for the capture thread
// does not show yet. Throws when the camera is closed.
CameraConfig Camera::getConfig() const
{
    Guard guard(*this);
    return implementation().getConfig();
}

void Camera::setConfig(const CameraConfig& config)
{
    const bool onCaptureThread = isCurrentThread();
    std::unique_lock<std::mutex> lifecycle(m_lifecycleMutex, std::defer_lock);
    // The capture thread must not wait for this mutex: close() holds it while joining that very
    // thread.
    if (!onCaptureThread) {
        lifecycle.lock();
    }
    {
        Guard guard(*this);
        // A camera whose loop a listener has stopped counts as closed: it is reopened with the
        // configuration once its capture thread has finished.
        if ((m_implementation && m_running) || onCaptureThread) {
            m_pendingConfig = config;
            m_configPending = true;
            return;
        }
    }
    openLocked(&config);
}

// Returns the counter that events will carry once the image is in use, or NoOverride when a null
// image ends the override. The change itself happens in the next pass of the loop.
std::uint8_t Camera::overrideImageSource(const Image* image)
{
    // Copy outside the mutex: the capture thread should not wait for it.
    std::unique_ptr<Image> copy;
    if (image != nullptr) {
        copy = std::make_unique<Image>(*image);
    }

    std::optional<std::string> refusal;
    std::uint8_t counter = NoOverride;
    {
        Guard guard(*this);
        // The size can only be checked against an existing implementation; for a closed camera the
        // image is stored unchecked.
        if (copy && m_implementation) {
            refusal = overrideRefusal(*copy, *m_implementation);
        }
        if (!refusal) {
            if (copy) {
                // Counts on from the override in use, not from a pending one. Two requests made
                // before the loop applies either get the same number, and the later image replaces
                // the earlier.
                counter =
                    m_currentCounter == NoOverride
                        ? 0
                        : static_cast<std::uint8_t>((m_currentCounter + 1) % OverrideCounterRange);
            }
            m_overrideImage = std::move(copy);
            m_pendingCounter = counter;
            m_overridePending = true;
            // Lets applyPendingOverride notice that a newer request arrived while it was working
            // without the mutex.
            ++m_overrideRequests;
        }
    }
    if (refusal) {
        m_logger.fatal(*refusal);
        throw CameraException(*refusal);
    }
    return counter;
}

bool Camera::isImageSourceOverridden() const
{
    Guard guard(*this);
    return implementation().isImageSourceOverridden();
}

void Camera::setOriginalImageEnabled(bool enabled)
{
    Guard guard(*this);
    implementation().setOriginalImageEnabled(enabled);
}

std::int16_t Camera::imageWidth() const
{
    Guard guard(*this);
    return implementation().getWidth();
}

std::int16_t Camera::imageHeight() const
{
    Guard guard(*this);
    return implementation().getHeight();
}

// Shuts the implementation down itself after the loop, because a listener that called close()
// could not wait for that.
void Camera::run()
{
    for (;;) {
        {
            Guard guard(*this);
            if (!m_running) {
                break;
            }
        }
        // One bad frame, configuration or listener must not end the capture thread.
        try {
            captureOnce();
        } catch (const std::exception& e) {
            reportFailure(e.what());
        } catch (...) {
            reportFailure("Unknown error in the capture thread.");
        }
    }

    bool closed;
    {
        Guard guard(*this);
        closed = shutDownImplementation();
    }
    if (closed) {
        m_logger.info("Camera closed.");
    }
}

void Camera::captureOnce()
{
    // The configuration comes first because it may replace the implementation, and an override
    // applied to the old one would be lost with it.
    applyPendingConfig();
    applyPendingOverride();

    Image* original = nullptr;
    Image* binarized = nullptr;
    std::uint8_t counter;
    {
        Guard guard(*this);
        // Checked again because a failed configuration change clears the flag and leaves no
        // implementation to grab from.
        if (!m_running) {
            return;
        }
        implementation().grab(original, binarized);
        // Read under the same lock as the grab, so that the number belongs to this image; the
        // listeners get a pointer to the local copy.
        counter = m_currentCounter;
    }

    if (binarized == nullptr) {
        // A frame without a binarized image is not published, but an original grabbed with it
        // still has to be released.
        if (original != nullptr) {
            releaseGrab();
        }
        pause(FramePause);
        return;
    }

    // Stands in for a missing original, so the event's image pointer is never null.
    const Image noOriginal;
    ImageEvent event;
    event.source = this;
    event.originalImage = original != nullptr ? original : &noOriginal;
    event.binarizedImage = binarized;
    event.overrideCounter = &counter;
    try {
        notifyListeners(event);
    } catch (...) {
        releaseGrab();
        throw;
    }
    releaseGrab();
    pause(FramePause);
}

void Camera::applyPendingConfig()
{
    std::string failure;
    {
        Guard guard(*this);
        if (!m_configPending) {
            return;
        }
        // Cleared before the attempt, so that a configuration that throws is reported once and not
        // tried again in every pass.
        m_configPending = false;
        const CameraConfig config = m_pendingConfig;
        CameraImpl& current = implementation();

        if (identifierOf(config) == identifierOf(current.getConfig())) {
            current.applyConfig(config);
        } else {
            // Another kind of camera: replace the implementation, keeping the original-image
            // selection. Without a working new one the camera ends up closed, so that it can be
            // opened again.
            const bool originalImageEnabled = current.isOriginalImageEnabled();
            // The old implementation is closed before the new one is created, so a failure cannot
            // fall back to it.
            shutDownImplementation();
            try {
                std::unique_ptr<CameraImpl> impl =
                    CameraFactory::singleton().create(entryOf(config));
                if (!impl) {
                    throw CameraException("Could not instanciate camera.");
                }
                impl->setLogQueue(&m_logQueue);
                impl->applyConfig(config);
                impl->setOriginalImageEnabled(originalImageEnabled);
                impl->open();
                m_implementation = std::move(impl);
            } catch (const std::exception& e) {
                m_running = false;
                // Logged below instead of rethrown, because reportFailure stays silent once
                // m_running is false.
                failure = e.what();
            }
        }
    }
    if (!failure.empty()) {
        m_logger.fatal(failure);
        return;
    }
    m_logger.info("Config changed.");
}

void Camera::applyPendingOverride()
{
    for (int attempt = 0;; ++attempt) {
        PendingStreamingApplier* applier;
        std::uint32_t requests;
        {
            Guard guard(*this);
            if (!m_overridePending) {
                return;
            }
            applier = m_applier;
            requests = m_overrideRequests;
        }

        // The test-tool server takes its own lock in here and calls back into the camera, and
        // its handlers hold that lock while they call the camera: so no camera mutex here.
        if (applier != nullptr) {
            applier->applyPendingStreaming();
        }

        std::string failure;
        {
            Guard guard(*this);
            if (!m_overridePending) {
                return;
            }
            // Attempts 0 to 7 start over when a newer request has come in; attempt 8 applies the
            // newest image regardless, so the applier runs at most nine times per call.
            if (requests != m_overrideRequests && attempt < MaxStreamingRetries) {
                // A newer override came with its own selection; apply that one first.
                continue;
            }
            try {
                implementation().overrideImage(m_overrideImage.get());
                // Changes only after the implementation has accepted the image, so no event
                // carries the new number with an old frame.
                m_currentCounter = m_pendingCounter;
            } catch (const std::exception& e) {
                // Frames of the old image must not pass for the new one.
                m_currentCounter = NoOverride;
                failure = e.what();
            }
            // Also cleared after a failure, so a rejected image is not tried again in the next
            // pass.
            m_overridePending = false;
            m_overrideImage.reset();
        }
        if (!failure.empty()) {
            m_logger.fatal("Could not override image source: " + failure);
        }
        return;
    }
}

void Camera::releaseGrab()
{
    Guard guard(*this);
    // Tests the pointer instead of calling implementation(), which would throw and could hide a
    // listener's exception in captureOnce.
    if (m_implementation) {
        m_implementation->release();
    }
}

void Camera::reportFailure(const std::string& text)
{
    {
        Guard guard(*this);
        // Errors that surface after the camera was told to stop are not reported.
        if (!m_running) {
            return;
        }
    }
    m_logger.fatal(text);
    pause(FailurePause);
}

// Waits with the mutex released and returns at once when the camera is no longer running. The
// caller must not hold the mutex.
void Camera::pause(std::chrono::milliseconds duration)
{
    std::unique_lock<quorva::concurrent::Mutex> lock(m_mutex);
    m_wake.wait_for(lock, duration, [this] { return !m_running; });
}

// The caller holds m_mutex. Returns whether there was an implementation to close.
bool Camera::shutDownImplementation()
{
    if (!m_implementation) {
        return false;
    }
    // Moved out first, so that the camera counts as closed even if close() throws.
    std::unique_ptr<CameraImpl> impl = std::move(m_implementation);
    m_configPending = false;
    m_currentCounter = NoOverride;
    impl->close();
    return true;
}

// The caller holds m_mutex and may use the reference only as long as it does, since a shutdown
// destroys the object.
CameraImpl& Camera::implementation() const
{
    if (!m_implementation) {
        throw CameraException("Camera not open.");
    }
    return *m_implementation;
}

// An empty result means the image is accepted.
std::optional<std::string> Camera::overrideRefusal(const Image& image, const CameraImpl& impl)
{
    if (image.channels() == 0 || !image.hasData()) {
        return std::string("New still image has no pixel data.");
    }
    if (image.width() != impl.getWidth() || image.height() != impl.getHeight()) {
        char text[96];
        // The casts limit each number to five digits, so the longest text has 70 characters and
        // fits the buffer.
        std::snprintf(text, sizeof text,
                      "New still image has wrong dimension %ux%u, expected %ux%u.",
                      static_cast<unsigned>(static_cast<std::uint16_t>(image.width())),
                      static_cast<unsigned>(static_cast<std::uint16_t>(image.height())),
                      static_cast<unsigned>(static_cast<std::uint16_t>(impl.getWidth())),
                      static_cast<unsigned>(static_cast<std::uint16_t>(impl.getHeight())));
        return std::string(text);
    }
    return std::nullopt;
}

} // namespace quorva::camera
