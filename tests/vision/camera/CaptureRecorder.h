/*
 * Turns camera frames and log entries into plain value records, so that a test can look at what
 * happened after the images themselves have moved on. Both event handlers build a record from the
 * event and hand it to one append step, which stores it under a mutex and wakes waiting threads.
 * The wait methods check their condition against that same list under the same mutex, so events
 * may arrive on another thread than the test's. Records are added at the end and never removed,
 * which is what makes a remembered index or count a valid starting point for a later wait.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "vision/camera/Camera.h"
#include "vision/camera/ImageEvent.h"
#include "vision/image/Image.h"
#include "vision/logging/LogEvent.h"
#include "vision/util/Listener.h"

namespace quorva::camera::test {

// Keeps a summary of every frame of a camera and every entry of the "Camera" logger in one
// timeline, in the order they happened, and lets a test wait for a condition on it.
class CaptureRecorder : public quorva::util::Listener<ImageEvent>,
                        public quorva::util::Listener<quorva::logging::LogEvent> {
public:
    struct Record {
        bool isFrame = false;
        // Frames.
        Camera* source = nullptr;
        std::uint8_t counter = 0;
        bool hasOriginal = false;
        std::uint8_t originalChannels = 0;
        // Stays -1 when there is no original image too, so read it together with hasOriginal.
        std::int32_t originalValue = -1;  // the value of every byte, or -1 when they differ
        std::int32_t binarizedValue = -1; // likewise
        std::int16_t width = 0;
        std::int16_t height = 0;
        // Log entries.
        std::int32_t level = 0;
        std::string text;
    };

    // Runs inside the frame listener, after the frame was recorded.
    std::function<void(const ImageEvent&)> onFrame;

    void onEvent(const ImageEvent& event) override
    {
        // The image and counter pointers of the event are dereferenced unchecked, so a sender must
        // set them even when the original image holds no data. The record takes values out of them
        // and keeps just the source pointer, which it does not own.
        Record record;
        record.isFrame = true;
        record.source = event.source;
        record.counter = *event.overrideCounter;
        record.hasOriginal = event.originalImage->hasData();
        if (record.hasOriginal) {
            record.originalChannels = event.originalImage->channels();
            record.originalValue = uniformValue(*event.originalImage);
        }
        record.binarizedValue = uniformValue(*event.binarizedImage);
        record.width = event.binarizedImage->width();
        record.height = event.binarizedImage->height();
        append(std::move(record));
        // The mutex is already released here, so the callback may call records() or logCount() and
        // will find its own frame in the list.
        if (onFrame) {
            onFrame(event);
        }
    }

    void onEvent(const quorva::logging::LogEvent& event) override
    {
        if (*event.loggerName != "Camera") {
            return;
        }
        Record record;
        record.level = event.entry->level;
        record.text = event.entry->text;
        append(std::move(record));
    }

    // Returns a copy, so the caller can examine it without the lock while further events come in.
    std::vector<Record> records() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_records;
    }

    // Waits until condition(records) holds; false after the time-out.
    bool waitUntil(const std::function<bool(const std::vector<Record>&)>& condition,
                   std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition runs with m_mutex held, so it must work on the list it is given; calling
        // records() or another wait from it would lock the same non-recursive mutex twice. It is
        // tested before the first sleep, so a condition that already holds returns at once.
        return m_changed.wait_for(lock, timeout, [&] { return condition(m_records); });
    }

    // Waits until count frames more than now have arrived.
    bool waitForFrames(std::size_t count)
    {
        // A frame that arrives between this count and the wait is not lost, because the condition
        // compares totals: with 4 frames now and count 2 it holds as soon as the list has 6.
        const std::size_t start = frameCount(records());
        return waitUntil([&](const auto& r) { return frameCount(r) >= start + count; });
    }

    // Waits for a frame with that counter recorded after everything there is now.
    bool waitForFrameWithCounter(std::uint8_t counter)
    {
        // Skipping the older records matters because the counter has 8 bits and repeats after 256
        // values, so an old frame could match.
        const std::size_t start = records().size();
        return waitUntil([&](const auto& r) {
            return std::any_of(r.begin() + static_cast<std::ptrdiff_t>(start), r.end(),
                               [&](const Record& x) { return x.isFrame && x.counter == counter; });
        });
    }

    // Searches the whole timeline, so an entry logged before the call satisfies it immediately.
    // The text must match exactly.
    bool waitForLog(const std::string& text)
    {
        return waitUntil([&](const auto& r) {
            return std::any_of(r.begin(), r.end(),
                               [&](const Record& x) { return !x.isFrame && x.text == text; });
        });
    }

    static std::size_t frameCount(const std::vector<Record>& records)
    {
        return static_cast<std::size_t>(std::count_if(records.begin(), records.end(),
                                                      [](const Record& r) { return r.isFrame; }));
    }

    static std::size_t logCount(const std::vector<Record>& records, const std::string& text)
    {
        return static_cast<std::size_t>(
            std::count_if(records.begin(), records.end(),
                          [&](const Record& r) { return !r.isFrame && r.text == text; }));
    }

private:
    // Gives 0 to 255 when all bytes are equal, and -1 for mixed bytes as well as for an image
    // without data. The wider return type keeps -1 distinct from the byte value 255.
    static std::int32_t uniformValue(const quorva::image::Image& image)
    {
        const std::uint8_t* data = image.data();
        const std::int32_t size = image.sizeInBytes();
        if (data == nullptr || size <= 0) {
            return -1;
        }
        const bool uniform =
            std::all_of(data, data + size, [&](std::uint8_t b) { return b == data[0]; });
        return uniform ? data[0] : -1;
    }

    void append(Record record)
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_records.push_back(std::move(record));
        }
        // Notifying after the inner scope has released the mutex lets a woken waiter take it
        // without blocking on this thread.
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Record> m_records;
};

} // namespace quorva::camera::test
